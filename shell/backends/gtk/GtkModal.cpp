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
    if (trigger_ && view.trigger != 0 && view.trigger == triggerToken_) {
        place.trigger = trigger_; // the press that led here: GTK grabs the pointer with it
    } else {
        place.anchor = gdk_get_default_root_window();
        place.at = view.at;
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
