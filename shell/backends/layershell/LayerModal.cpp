// The layer-shell backend's menus, message boxes, addresses and screen: of the Backend seam,
// TrackMenu, MessageBox, OpenUrl, PixelsPerInch and DeviceScale, on the shared GTK pieces.

#include "shell/backends/layershell/LayerShown.h"

#include "shell/backends/toolkit/GtkMenu.h"
#include "shell/backends/toolkit/GtkMessageBox.h"
#include "shell/backends/toolkit/GtkScreen.h"

namespace nimbora::shell {

UINT_PTR LayerShellBackend::TrackMenu(const MenuView& view) {
    // Wayland shows a popup only for an input event of its own (GTK's press, which may still
    // wait in GDK's queue behind the message that led here), and places it by its parent:
    // at the press, beside the window it was on.
    for (int turn = 0; turn < 100 && !trigger_ && g_main_context_pending(nullptr); ++turn) {
        g_main_context_iteration(nullptr, FALSE);
    }
    MenuPlace place;
    place.Trigger = trigger_;
    const Shown* owner = windows_.Find(view.Owner);
    if (!owner || !owner->Surface) {
        owner = windows_.Find(pointer_->LastWindow());
    }
    if (owner && owner->Surface) {
        const Shown& shown = *owner;
        place.Anchor = gtk_widget_get_window(shown.Widget);
        place.At = {view.At.x - shown.Applied.left, view.At.y - shown.Applied.top};
    }
    const UINT_PTR chosen = RunGtkMenu(view, place, host_);
    if (trigger_) {
        gdk_event_free(trigger_); // one menu per press
        trigger_ = nullptr;
    }
    return chosen;
}

int LayerShellBackend::MessageBox(HWND, const std::string& text, const std::string& caption,
                                  UINT type) {
    return RunGtkMessageBox(text, caption, type);
}

bool LayerShellBackend::OpenUrl(const std::string& url) {
    return OpenWithDefaultHandler(url);
}

int LayerShellBackend::PixelsPerInch() const {
    return ScreenPixelsPerInch();
}

int LayerShellBackend::DeviceScale() const {
    return ScreenDeviceScale();
}

} // namespace nimbora::shell
