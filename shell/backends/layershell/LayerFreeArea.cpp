// The layer-shell backend's FreeArea: what the panels of the first output leave free.
//
// The layer shell tells a client the size the compositor gives a surface, never its place. A
// probe surface anchored to all four edges, that does not claim space itself (exclusive zone
// 0), is sized by the compositor to the output less the panels' exclusive zones. Which edge a
// panel takes stays unknown, so the free area is the output shrunk by the panels' whole
// width on both ends of each axis: clear of them wherever they stand.

#include "shell/backends/layershell/LayerShellBackend.h"
#include "shell/backends/toolkit/GtkScreen.h"

#include <algorithm>
#include <gtk-layer-shell.h>
#include <gtk/gtk.h>

namespace nimbora::shell {
namespace {

// How long the compositor may take to size the probe.
constexpr guint kProbeMilliseconds = 1000;

struct Probe {
    int Width = 0;
    int Height = 0;
    bool TimedOut = false;
};

void OnAllocate(GtkWidget*, GdkRectangle* allocation, gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    probe->Width = allocation->width;
    probe->Height = allocation->height;
}

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    return TRUE;
}

void OnMap(GtkWidget* widget, gpointer) {
    cairo_region_t* none = cairo_region_create();
    gtk_widget_input_shape_combine_region(widget, none);
    cairo_region_destroy(none);
}

gboolean OnTimeout(gpointer data) {
    static_cast<Probe*>(data)->TimedOut = true;
    return G_SOURCE_REMOVE;
}

} // namespace

std::optional<DesktopArea> LayerShellBackend::FreeArea() {
    DesktopArea desktop;
    desktop.Monitors = MonitorRects();
    GdkDisplay* display = gdk_display_get_default();
    if (desktop.Monitors.empty() || !display) {
        return desktop;
    }
    const RECT output = desktop.Monitors.front();
    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_layer_init_for_window(window);
    gtk_layer_set_namespace(window, kNamespace);
    gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_BOTTOM);
    gtk_layer_set_monitor(window, gdk_display_get_monitor(display, 0));
    for (const GtkLayerShellEdge edge : {GTK_LAYER_SHELL_EDGE_LEFT, GTK_LAYER_SHELL_EDGE_RIGHT,
                                         GTK_LAYER_SHELL_EDGE_TOP, GTK_LAYER_SHELL_EDGE_BOTTOM}) {
        gtk_layer_set_anchor(window, edge, TRUE);
    }
    gtk_layer_set_exclusive_zone(window, 0);
    gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
    gtk_widget_set_app_paintable(widget, TRUE);
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget))) {
        gtk_widget_set_visual(widget, rgba);
    }
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_accept_focus(window, FALSE);
    gtk_widget_set_size_request(widget, 1, 1);
    Probe probe;
    g_signal_connect(widget, "size-allocate", G_CALLBACK(OnAllocate), &probe);
    g_signal_connect(widget, "draw", G_CALLBACK(OnDraw), nullptr);
    g_signal_connect(widget, "map", G_CALLBACK(OnMap), nullptr);
    gtk_widget_show(widget);
    // The loop runs while the compositor answers, perhaps inside a dialog's Apply: the probe
    // holds the toolkit's grab, so no click or key reaches another window meanwhile.
    gtk_grab_add(widget);
    const guint timer = g_timeout_add(kProbeMilliseconds, &OnTimeout, &probe);
    while (!probe.TimedOut && (probe.Width <= 1 || probe.Height <= 1)) {
        g_main_context_iteration(nullptr, TRUE);
    }
    if (!probe.TimedOut) {
        g_source_remove(timer);
    }
    gtk_grab_remove(widget);
    gtk_widget_destroy(widget);
    gdk_display_flush(display);
    if (probe.Width <= 1 || probe.Height <= 1) {
        return desktop; // no answer: an empty work area, so the output itself is used
    }
    const LONG spareX = std::max<LONG>(0, (output.right - output.left) - probe.Width);
    const LONG spareY = std::max<LONG>(0, (output.bottom - output.top) - probe.Height);
    desktop.Work = RECT{output.left + spareX, output.top + spareY, output.right - spareX,
                        output.bottom - spareY};
    return desktop;
}

} // namespace nimbora::shell
