// The xcb backend module's entry (BackendModule.h): X windows of our own on X11 or XWayland,
// drawn with cairo; GTK only for popups, from its own module when first needed.

#include "shell/backends/xcb/XcbBackend.h"
#include "shell/veskelex/BackendModule.h"

extern "C" __attribute__((visibility("default"))) nimbora::shell::Backend*
VeskelOpenBackend(nimbora::shell::BackendOpening* opening) {
    if (opening->Version != nimbora::shell::kBackendModuleVersion) {
        opening->Error = "the xcb backend module is from another build of veskel";
        return nullptr;
    }
    auto opened = nimbora::shell::XcbBackend::Open(opening->Links, opening->OpenModule,
                                                   opening->ChildEnvironment);
    if (!opened) {
        opening->Error = opened.Error();
        return nullptr;
    }
    return std::move(opened).Value().release();
}
