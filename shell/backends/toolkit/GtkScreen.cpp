/*
 * Answers one-off questions about the desktop through GIO, GDK and GTK's settings, and keeps
 * nothing between calls. Rectangles are turned from GDK's origin and size into left, top, right
 * and bottom edges. The functions that look at monitors accept a missing display and then give a
 * scale of 1 or empty lists.
 */
#include "shell/backends/toolkit/GtkScreen.h"

#include "shell/backends/toolkit/ToolkitTheme.h"

#include <cmath>
#include <cstdio>
#include <gio/gio.h>
#include <gtk/gtk.h>

namespace nimbora::shell {

bool OpenWithDefaultHandler(const std::string& url) {
    GError* error = nullptr;
    GAppLaunchContext* context = g_app_launch_context_new();
    // Must come before the launch: the handler inherits the environment that the context holds at
    // that moment.
    KeepBareThemeFrom(context);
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

int ScreenPixelsPerInch() {
    const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
    // GDK gives a negative value when no resolution is set, which ends in the 96 here.
    return resolution > 0 ? static_cast<int>(std::lround(resolution)) : 96;
}

int ScreenDeviceScale() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    // A display may name no primary monitor, so the first one stands in for it.
    if (!monitor && display && gdk_display_get_n_monitors(display) > 0) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    const int scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
    return scale > 1 ? scale : 1;
}

ClickLimits DesktopClickLimits() {
    gint time = 400;
    gint distance = 5;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &time,
                 "gtk-double-click-distance", &distance, nullptr);
    // A negative time would turn into a huge one in the unsigned field, so it becomes 0.
    return ClickLimits{static_cast<std::uint32_t>(time > 0 ? time : 0), distance};
}

std::vector<RECT> MonitorRects() {
    std::vector<RECT> monitors;
    GdkDisplay* display = gdk_display_get_default();
    for (int i = 0; display && i < gdk_display_get_n_monitors(display); ++i) {
        GdkRectangle g{};
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &g);
        // Right and bottom lie one past the last pixel: 1920x1080 at (1920, 0) becomes {1920, 0,
        // 3840, 1080}.
        monitors.push_back(RECT{g.x, g.y, g.x + g.width, g.y + g.height});
    }
    return monitors;
}

DesktopArea MonitorsWithWorkArea() {
    DesktopArea desktop;
    desktop.Monitors = MonitorRects();
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display && gdk_display_get_n_monitors(display) > 0) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    // With no monitor at all, Work keeps the value DesktopArea gives it.
    if (monitor) {
        GdkRectangle w{};
        gdk_monitor_get_workarea(monitor, &w);
        desktop.Work = RECT{w.x, w.y, w.x + w.width, w.y + w.height};
    }
    return desktop;
}

} // namespace nimbora::shell
