// The layer-shell backend module's entry (BackendModule.h): layer surfaces on a Wayland
// compositor that offers them. It probes the compositor before GTK starts, so that a refusal
// leaves the toolkit free for the X11 module.

#include "shell/backends/layershell/LayerShellBackend.h"
#include "shell/backends/toolkit/ToolkitTheme.h"
#include "shell/veskelex/BackendModule.h"

extern "C" __attribute__((visibility("default"))) nimbora::shell::Backend*
VeskelOpenBackend(nimbora::shell::BackendOpening* opening) {
    if (opening->Version != nimbora::shell::kBackendModuleVersion) {
        opening->Error = "the layer-shell backend module is from another build of veskel";
        return nullptr;
    }
    nimbora::shell::RegisterBareTheme();
    auto opened = nimbora::shell::LayerShellBackend::Open(opening->Links);
    if (!opened) {
        opening->Error = opened.Error();
        return nullptr;
    }
    return std::move(opened).Value().release();
}
