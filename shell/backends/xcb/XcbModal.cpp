// The xcb backend's menus, message boxes and addresses: of the Backend seam, TrackMenu and
// MessageBox through the popups module (GTK, loaded on the first of them), and OpenUrl with
// GIO alone.

#include "shell/backends/xcb/XcbShown.h"

#include <cstdio>
#include <gio/gio.h>

namespace nimbora::shell {

UINT_PTR XcbBackend::TrackMenu(const MenuView& view) {
    HideTooltip();
    Popups* popups = LoadPopups();
    if (!popups) {
        std::fprintf(stderr, "veskel: the menu is not shown: the toolkit could not be loaded\n");
        return 0;
    }
    // A press on one of our windows holds the pointer here until its release: let it go, so
    // that the menu (another connection) can hold the pointer and the keyboard itself.
    xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    Flush();
    return popups->TrackMenu(view, host_);
}

int XcbBackend::MessageBox(HWND, const std::string& text, const std::string& caption, UINT type) {
    HideTooltip();
    Popups* popups = LoadPopups();
    if (!popups) {
        std::fprintf(stderr, "veskel: a message box is not shown: %s\n", text.c_str());
        return 0; // as the platform answers a box that could not be made
    }
    xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    Flush();
    return popups->MessageBox(text, caption, type);
}

bool XcbBackend::OpenUrl(const std::string& url) {
    GError* error = nullptr;
    GAppLaunchContext* context = g_app_launch_context_new();
    // What veskel told the toolkit for its start is no part of the person's environment.
    for (const std::string& name : childEnvironment_) {
        g_app_launch_context_unsetenv(context, name.c_str());
    }
    const bool launched = g_app_info_launch_default_for_uri(url.c_str(), context, &error);
    g_object_unref(context);
    if (!launched) {
        std::fprintf(stderr, "veskel: cannot open %s: %s\n", url.c_str(),
                     error ? error->message : "no handler");
        g_clear_error(&error);
        return false;
    }
    return true;
}

} // namespace nimbora::shell
