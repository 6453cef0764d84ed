// A plug-in that lacks its DoneModule export: the shell must refuse to run it.

#include "host/VeskelSDK.h"

namespace {
TPluginInfo info = {static_cast<std::int32_t>(sizeof(TPluginInfo)),
                    "Broken",
                    "No DoneModule.",
                    "Broken",
                    0,
                    nullptr};
} // namespace

extern "C" VESKEL_EXPORT TPluginInfo* VESKEL_STDCALL GetPluginInfo() {
    return &info;
}

extern "C" VESKEL_EXPORT void VESKEL_STDCALL InitGlobalModule(THostInfo*) {}
