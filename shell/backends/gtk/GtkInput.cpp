// The X11 desktop backend's input: no call of the Backend seam (input goes the other way);
// the desktop's pointer events on the windows become InputRouter's presses, double-clicks,
// motions, releases and crossings, and the windows' tooltips are answered here.

#include "shell/backends/gtk/GtkShown.h"

#include "shell/backends/toolkit/GtkScreen.h"
#include "shell/backends/toolkit/GtkText.h"
#include "shell/backends/toolkit/HintLookup.h"
#include "shell/backends/toolkit/ToolkitTheme.h"

#include <cmath>

namespace nimbora::shell {
namespace {

POINT RootPoint(double x, double y) {
    return {static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
}

} // namespace

void GtkBackendSignals::ConnectInput(GtkBackend::Shown& shown) {
    GtkWidget* widget = shown.Widget;
    gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                      GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK |
                                      GDK_LEAVE_NOTIFY_MASK);
    g_signal_connect(widget, "button-press-event", G_CALLBACK(Press), &shown);
    g_signal_connect(widget, "button-release-event", G_CALLBACK(Release), &shown);
    g_signal_connect(widget, "motion-notify-event", G_CALLBACK(Motion), &shown);
    g_signal_connect(widget, "enter-notify-event", G_CALLBACK(Crossing), &shown);
    g_signal_connect(widget, "leave-notify-event", G_CALLBACK(Crossing), &shown);
    g_signal_connect(widget, "query-tooltip", G_CALLBACK(Tooltip), &shown);
}

gboolean GtkBackendSignals::Press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* shown = static_cast<GtkBackend::Shown*>(data);
    if (event->type != GDK_BUTTON_PRESS || (event->button != 1 && event->button != 3)) {
        return TRUE; // GTK's own double and triple presses: recognised below instead
    }
    GtkBackend& backend = *shown->Backend;
    const POINT at = RootPoint(event->x_root, event->y_root);
    const bool doubleClick = event->button == 1 && backend.clicks_.Press(shown->Handle, event->time,
                                                                         at, DesktopClickLimits());
    const InputToken press = backend.KeepTrigger(reinterpret_cast<GdkEvent*>(event));
    backend.input_.ButtonDown(shown->Handle, at,
                              event->button == 1 ? MouseButton::Left : MouseButton::Right,
                              doubleClick, press);
    return TRUE;
}

gboolean GtkBackendSignals::Release(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* shown = static_cast<GtkBackend::Shown*>(data);
    GtkBackend& backend = *shown->Backend;
    if (event->button == 1 || event->button == 3) {
        backend.input_.ButtonUp(shown->Handle, RootPoint(event->x_root, event->y_root),
                                event->button == 1 ? MouseButton::Left : MouseButton::Right,
                                backend.triggerToken_);
    }
    return TRUE;
}

gboolean GtkBackendSignals::Motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    auto* shown = static_cast<GtkBackend::Shown*>(data);
    shown->Backend->input_.PointerMoved(shown->Handle, RootPoint(event->x_root, event->y_root));
    return TRUE;
}

gboolean GtkBackendSignals::Crossing(GtkWidget*, GdkEventCrossing* event, gpointer data) {
    auto* shown = static_cast<GtkBackend::Shown*>(data);
    InputRouter& router = shown->Backend->input_;
    // Grabs (menus) make crossings of their own; they are no enter or leave of a user. With
    // the left button held the pressed window holds the pointer, and the crossings come from
    // the window moving under it, with root points from its old place: they would pull it
    // back.
    if (event->mode != GDK_CROSSING_NORMAL || (event->state & GDK_BUTTON1_MASK)) {
        return FALSE;
    }
    if (event->type == GDK_ENTER_NOTIFY) {
        router.PointerMoved(shown->Handle, RootPoint(event->x_root, event->y_root));
    } else if (event->detail != GDK_NOTIFY_INFERIOR) {
        router.PointerLeft(shown->Handle);
    }
    return FALSE;
}

gboolean GtkBackendSignals::Tooltip(GtkWidget*, gint x, gint y, gboolean, GtkTooltip* tooltip,
                                    gpointer data) {
    const HintView* hint = HintAt(static_cast<GtkBackend::Shown*>(data)->Hints, x, y);
    if (!hint) {
        return FALSE;
    }
    UseDesktopTheme();
    gtk_tooltip_set_text(tooltip, ReadableText(hint->Text).c_str());
    const RECT& a = hint->Area;
    const GdkRectangle area{a.left, a.top, a.right - a.left, a.bottom - a.top};
    gtk_tooltip_set_tip_area(tooltip, &area);
    return TRUE;
}

InputToken GtkBackend::KeepTrigger(GdkEvent* event) {
    DropTrigger();
    trigger_ = gdk_event_copy(event);
    triggerToken_ = ++lastToken_;
    return triggerToken_;
}

void GtkBackend::DropTrigger() {
    if (trigger_) {
        gdk_event_free(trigger_);
    }
    trigger_ = nullptr;
    triggerToken_ = 0;
}

std::string GtkBackend::TooltipAt(HWND window, POINT point) const {
    const Shown* shown = windows_.Find(window);
    const HintView* hint = shown ? HintAt(shown->Hints, point.x, point.y) : nullptr;
    return hint ? ReadableText(hint->Text) : std::string();
}

} // namespace nimbora::shell
