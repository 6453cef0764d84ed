// The settings dialog module's entry (DialogModule.h).

#include "shell/dialog/DialogModule.h"

#include "shell/backends/toolkit/ToolkitTheme.h"

#include <gtk/gtk.h>
#include <memory>

namespace nimbora::shell {
namespace {

// Window is borrowed from GTK and is null once the dialog has closed, so both methods test it
// first.
class OpenDialog final : public SettingsDialogWindow {
public:
    ~OpenDialog() override {
        if (GtkWidget* window = Window) {
            gtk_widget_destroy(window); // its onClosed clears window_
        }
    }
    void Present() override {
        if (Window) {
            gtk_window_present(GTK_WINDOW(Window));
        }
    }

    GtkWidget* Window = nullptr;
};

} // namespace
} // namespace nimbora::shell

extern "C" __attribute__((visibility("default"))) nimbora::shell::SettingsDialogWindow*
VeskelOpenSettingsDialog(nimbora::shell::DialogOpening* opening) {
    using namespace nimbora::shell;
    if (opening->Version != kDialogModuleVersion) {
        opening->Error = "the settings dialog module is from another build of veskel";
        return nullptr;
    }
    // The && skips GTK's initialisation when the caller says a display is already open.
    // gtk_init_check returns false on failure, where gtk_init would end the process.
    if (opening->OpenDisplay && !gtk_init_check(nullptr, nullptr)) {
        opening->Error = std::string("the settings dialog needs a display, and there is none "
                                     "(DISPLAY is ") +
                         (g_getenv("DISPLAY") ? "not usable" : "not set") + ")";
        return nullptr;
    }
    // Catches a caller that left OpenDisplay false although no display is open.
    if (!gdk_display_get_default()) {
        opening->Error = "the settings dialog needs a display, and none is open";
        return nullptr;
    }
    UseDesktopTheme(); // a desktop run starts with a bare one
    auto dialog = std::make_unique<OpenDialog>();
    SettingsDialogOptions options = std::move(opening->Options);
    // The caller's OnClosed moves into the new closure and runs after Window is cleared, so a
    // caller that deletes the object from there does not destroy the window a second time.
    options.OnClosed = [window = dialog.get(), closed = std::move(options.OnClosed)] {
        window->Window = nullptr;
        if (closed) {
            closed();
        }
    };
    dialog->Window = OpenSettingsDialog(*opening->Editor, std::move(options));
    return dialog.release();
}
