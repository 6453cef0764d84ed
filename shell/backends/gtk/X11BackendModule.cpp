// The X11 backend module's entry (BackendModule.h): GTK 3 windows on X11 or XWayland.

#include "shell/backends/gtk/GtkBackend.h"
#include "shell/backends/toolkit/ToolkitTheme.h"
#include "shell/veskelex/BackendModule.h"

// The module's one exported call. On failure it returns null with the reason in Error; on success
// the caller owns the backend.
extern "C" __attribute__((visibility("default"))) nimbora::shell::Backend*
VeskelOpenBackend(nimbora::shell::BackendOpening* opening) {
    // Checked before Links is read, since another build may lay the structure out differently.
    if (opening->Version != nimbora::shell::kBackendModuleVersion) {
        opening->Error = "the X11 backend module is from another build of veskel";
        return nullptr;
    }
    nimbora::shell::RegisterBareTheme();
    auto opened = nimbora::shell::GtkBackend::Open(opening->Links);
    if (!opened) {
        opening->Error = opened.Error();
        return nullptr;
    }
    return std::move(opened).Value().release();
}
