// The X11 desktop backend's menus, message boxes, addresses and screen: of the Backend seam,
// TrackMenu, MessageBox, OpenUrl, PixelsPerInch, DeviceScale and FreeArea, on the shared GTK
// pieces.

#include "shell/backends/gtk/GtkShown.h"

#include "shell/backends/toolkit/GtkMenu.h"
#include "shell/backends/toolkit/GtkMessageBox.h"
#include "shell/backends/toolkit/GtkScreen.h"

namespace nimbora::shell {

UINT_PTR GtkBackend::TrackMenu(const MenuView& view) {
    MenuPlace place;
    if (trigger_ && view.Trigger != 0 && view.Trigger == triggerToken_) {
        place.Trigger = trigger_; // the press that led here: GTK grabs the pointer with it
    } else {
        place.Anchor = gdk_get_default_root_window();
        place.At = view.At;
    }
    return RunGtkMenu(view, place, host_);
}

int GtkBackend::MessageBox(HWND, const std::string& text, const std::string& caption, UINT type) {
    return RunGtkMessageBox(text, caption, type);
}

bool GtkBackend::OpenUrl(const std::string& url) {
    return OpenWithDefaultHandler(url);
}

int GtkBackend::PixelsPerInch() const {
    return ScreenPixelsPerInch();
}

int GtkBackend::DeviceScale() const {
    return ScreenDeviceScale();
}

std::optional<DesktopArea> GtkBackend::FreeArea() {
    return MonitorsWithWorkArea();
}

} // namespace nimbora::shell
