// The settings dialog module's entry (DialogModule.h).

#include "shell/dialog/DialogModule.h"

#include "shell/backends/toolkit/ToolkitTheme.h"

#include <gtk/gtk.h>
#include <memory>

namespace nimbora::shell {
namespace {

class OpenDialog final : public SettingsDialogWindow {
public:
    ~OpenDialog() override {
        if (GtkWidget* window = window_) {
            gtk_widget_destroy(window); // its onClosed clears window_
        }
    }
    void Present() override {
        if (window_) {
            gtk_window_present(GTK_WINDOW(window_));
        }
    }

    GtkWidget* window_ = nullptr;
};

} // namespace
} // namespace nimbora::shell

extern "C" __attribute__((visibility("default"))) nimbora::shell::SettingsDialogWindow*
VeskelOpenSettingsDialog(nimbora::shell::DialogOpening* opening) {
    using namespace nimbora::shell;
    if (opening->version != kDialogModuleVersion) {
        opening->error = "the settings dialog module is from another build of veskel";
        return nullptr;
    }
    if (opening->openDisplay && !gtk_init_check(nullptr, nullptr)) {
        opening->error = std::string("the settings dialog needs a display, and there is none "
                                     "(DISPLAY is ") +
                         (g_getenv("DISPLAY") ? "not usable" : "not set") + ")";
        return nullptr;
    }
    if (!gdk_display_get_default()) {
        opening->error = "the settings dialog needs a display, and none is open";
        return nullptr;
    }
    UseDesktopTheme(); // a desktop run starts with a bare one
    auto dialog = std::make_unique<OpenDialog>();
    SettingsDialogOptions options = std::move(opening->options);
    options.onClosed = [window = dialog.get(), closed = std::move(options.onClosed)] {
        window->window_ = nullptr;
        if (closed) {
            closed();
        }
    };
    dialog->window_ = OpenSettingsDialog(*opening->editor, std::move(options));
    return dialog.release();
}
