// The plug-in's description export: title, description and settings table of the build.

#include "host/VeskelSDK.h"
#include "plugin/Options.h"
#include "plugin/SettingItems.h"
#include "plugin/nimbora_lang.h"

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
