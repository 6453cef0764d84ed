#pragma once
// Inside the X11 desktop backend: one shown window, and the GTK signal handlers, shared by
// the backend's files (windows, input).
//
// Threads: the user-interface thread only.

#include "shell/backends/gtk/GtkBackend.h"
#include "shell/veskelex/InputRouter.h"

#include <gtk/gtk.h>

namespace nimbora::shell {

struct GtkBackend::Shown {
    GtkBackend* Backend = nullptr;
    HWND Handle = nullptr;
    WindowView View;
    GtkWidget* Widget = nullptr;
    SurfacePtr Image;
    std::vector<HintView> Hints;
    bool Placed = false; // moved to view.rect at least once
    bool Mapped = false; // mapped, and set up as the flags ask
    RECT Applied{};      // the rectangle last given to GTK
};

// Signal handlers, with access to the backend's windows.
struct GtkBackendSignals {
    // Windows (GtkWindows.cpp).
    static gboolean Draw(GtkWidget* widget, cairo_t* cr, gpointer shown);
    static gboolean Map(GtkWidget* widget, GdkEvent*, gpointer shown);
    static gboolean Unmap(GtkWidget*, GdkEvent*, gpointer shown);
    static void CompositedChanged(GdkScreen*, gpointer backend);
    static gboolean PollVeils(gpointer backend);

    // Input (GtkInput.cpp): connects the handlers below to a new window.
    static void ConnectInput(GtkBackend::Shown& shown);
    static gboolean Press(GtkWidget*, GdkEventButton* event, gpointer shown);
    static gboolean Release(GtkWidget*, GdkEventButton* event, gpointer shown);
    static gboolean Motion(GtkWidget*, GdkEventMotion* event, gpointer shown);
    static gboolean Crossing(GtkWidget*, GdkEventCrossing* event, gpointer shown);
    static gboolean Tooltip(GtkWidget*, gint x, gint y, gboolean, GtkTooltip* tooltip,
                            gpointer shown);
};

} // namespace nimbora::shell
