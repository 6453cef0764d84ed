// The plug-in's description export: title, description and settings table of the build.

#include "host/VeskelSDK.h"
#include "lang/SettingItems.h"
#include "lang/nimbora_lang.h"
#include "settings/Options.h"

namespace {

TPluginInfo PluginInfo{};

} // namespace

extern "C" VESKEL_EXPORT TPluginInfo* VESKEL_STDCALL GetPluginInfo() {
    using namespace nimbora;
    PluginInfo.Size = static_cast<std::int32_t>(sizeof(TPluginInfo));
    PluginInfo.Title = PluginTitle;
    PluginInfo.Description = PluginDescription;
    PluginInfo.Section = SectionName;
    PluginInfo.ItemCount = kSettingItemCount;
    PluginInfo.Items = SettingItems;
    return &PluginInfo;
}
