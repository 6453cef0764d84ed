// The plug-in's start and stop exports: they make and end the one module.

#include "host/VeskelSDK.h"
#include "plugin/NimboraModule.h"

#include <memory>

extern "C" VESKEL_EXPORT void VESKEL_STDCALL InitGlobalModule(THostInfo* info) {
    using namespace nimbora;
    if (info == nullptr || info->Size < kHostInfoMinSize) {
        return;
    }
    // A start without a stop ends the module it finds first.
    RunningModule.reset();
    RunningModule = std::make_unique<TNimboraModule>();
    RunningModule->Start(*info);
}

extern "C" VESKEL_EXPORT void VESKEL_STDCALL DoneModule() {
    nimbora::RunningModule.reset();
}
