// The X11 desktop backend's windows: of the Backend seam, WindowCreated, WindowChanged,
// WindowPainted, WindowDestroyed and WindowHints (making, placing, showing, painting and
// ending the GTK windows), and opening the display. Input is in GtkInput.cpp, menus, boxes,
// addresses and the screen in GtkModal.cpp.

#include "shell/backends/gtk/GtkShown.h"

#include "shell/backends/toolkit/DesktopPlacement.h"
#include "shell/backends/toolkit/GtkScreen.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <cstdio>
#include <gdk/gdkx.h>
#include <unistd.h>

namespace nimbora::shell {
namespace {

// How often the pointer is looked at while a window hides under it.
constexpr guint kVeilPollMilliseconds = 100;

// Xlib calls this when the connection to the X server breaks, and would end the process itself if
// it returned.
int EndOnLostDisplay(Display* display) {
    std::fprintf(stderr, "veskel: the display %s went away; ending\n",
                 display ? DisplayString(display) : "");
    // _exit runs no exit handlers or static destructors, which might still call into X over the
    // dead connection.
    _exit(1);
}

} // namespace

// Paints the whole window from the last picture. The SOURCE operator replaces alpha as well as
// colour, so transparent parts of the picture come out transparent instead of blending with what
// was there before.
gboolean GtkBackendSignals::Draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
    auto* shown = static_cast<GtkBackend::Shown*>(data);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (shown->Image) {
        cairo_set_source_surface(cr, shown->Image.get(), 0, 0);
        if (gtk_widget_get_scale_factor(widget) > 1) {
            // On a scaled screen the picture is enlarged; nearest keeps its pixels sharp instead
            // of smearing them.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        }
    } else {
        // No picture yet: clear to full transparency.
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
    }
    cairo_paint(cr);
    return TRUE;
}

// Finishes what can be done only on a mapped window, and runs again after every hide and show.
gboolean GtkBackendSignals::Map(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto* shown = static_cast<GtkBackend::Shown*>(data);
    if (shown->View.Flags & VWF_GHOST) {
        // Set here, once mapped: set earlier, window managers do not copy it to their
        // frame and the clicks are eaten.
        cairo_region_t* none = cairo_region_create();
        // An empty region lets every click through to what lies below. A null one would do the
        // opposite and give the whole window its input back.
        gtk_widget_input_shape_combine_region(widget, none);
        cairo_region_destroy(none);
    }
    if (shown->View.ZOrder == 0) {
        // Above other desktop-level windows (a file manager's desktop), below the rest.
        gdk_window_raise(gtk_widget_get_window(widget));
    }
    gdk_display_flush(gtk_widget_get_display(widget));
    shown->Mapped = true;
    return FALSE;
}

// While Mapped is false, Xid answers 0.
gboolean GtkBackendSignals::Unmap(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<GtkBackend::Shown*>(data)->Mapped = false;
    return FALSE;
}

// A window's visual cannot change once it is realized, so gaining or losing the compositor means
// building the windows anew.
void GtkBackendSignals::CompositedChanged(GdkScreen*, gpointer data) {
    static_cast<GtkBackend*>(data)->RemakeAll();
}

// A hidden window gets no pointer events, so this timer asks for the position and hands it to the
// router until no window is veiled.
gboolean GtkBackendSignals::PollVeils(gpointer data) {
    auto* backend = static_cast<GtkBackend*>(data);
    InputRouter& router = backend->input_;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer) {
        gint x = 0;
        gint y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        router.PointerAt(POINT{x, y});
    }
    // Asked after PointerAt, so a veil that ends with this position also ends the timer in the
    // same turn.
    if (!router.AnyVeiled()) {
        // The source dies with this return. A stale id would keep WatchVeils from starting another
        // and make the destructor remove a source that is gone.
        backend->veilPoll_ = 0;
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

std::string GtkBackend::Title(int number) {
    return "veskel window " + std::to_string(number);
}

// Opens the display and makes the backend, or returns the reason as text. The order counts: the
// allowed backends must be set before GTK opens its display, and gtk_init_check reports a failure
// where gtk_init would end the process.
base::Result<std::unique_ptr<GtkBackend>> GtkBackend::Open(BackendLinks links) {
    // Placing, keeping below and skipping the taskbar need X11 (XWayland on Wayland).
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr) || !gdk_display_get_default()) {
        const char* display = g_getenv("DISPLAY");
        return base::Fail(display && *display ? std::string("cannot open the display ") + display
                                              : "no display (DISPLAY is not set)");
    }
    if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
        // GTK opens one display per process: one taken already cannot become X11.
        return base::Fail("the toolkit is on another display already");
    }
    // One handler serves the whole process. It is set after GTK has started, because GDK installs
    // its own on the way.
    XSetIOErrorHandler(&EndOnLostDisplay);
    return std::unique_ptr<GtkBackend>(new GtkBackend(links));
}

GtkBackend::GtkBackend(BackendLinks links) : input_(links.Input), host_(links.Host) {
    GdkScreen* screen = gdk_screen_get_default();
    // Real transparency needs both a running compositor and a visual with alpha; with either
    // missing, ApplyShape cuts the windows out instead.
    composited_ = gdk_screen_is_composited(screen) && gdk_screen_get_rgba_visual(screen);
    compositedHandler_ = g_signal_connect(screen, "composited-changed",
                                          G_CALLBACK(GtkBackendSignals::CompositedChanged), this);
}

// The timer and the screen's signal carry this pointer and go first. The widgets follow while
// their Shown entries still exist, since their handlers point into them.
GtkBackend::~GtkBackend() {
    DropTrigger();
    if (veilPoll_) {
        g_source_remove(veilPoll_);
    }
    g_signal_handler_disconnect(gdk_screen_get_default(), compositedHandler_);
    windows_.ForEach([](Shown& shown) {
        if (shown.Widget) {
            gtk_widget_destroy(shown.Widget);
        }
    });
    // Let the X server hear of it before a test or the program looks.
    gdk_display_flush(gdk_display_get_default());
}

// Builds the GTK window for an entry without showing it; Apply does that. The handlers keep the
// address of shown, so the entry must not move while its widget lives. Clearing Placed makes the
// next Apply send both place and size, whatever was applied to an earlier widget.
void GtkBackend::Make(Shown& shown) {
    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    shown.Widget = widget;
    shown.Placed = false;
    shown.Mapped = false;
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, Title(shown.View.Number).c_str());
    gtk_widget_set_app_paintable(widget, TRUE);
    GdkScreen* screen = gtk_widget_get_screen(widget);
    if (composited_) {
        // Must come before the widget is realized, when the visual becomes fixed.
        gtk_widget_set_visual(widget, gdk_screen_get_rgba_visual(screen));
    }
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_window_set_skip_pager_hint(window, TRUE);
    gtk_window_set_accept_focus(window, FALSE);
    gtk_window_set_focus_on_map(window, FALSE);
    gtk_window_stick(window);
    // 0 lies at desktop level below other windows, 2 stays above them, and anything else stacks as
    // an ordinary window.
    switch (shown.View.ZOrder) {
    case 0:
        gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DESKTOP);
        gtk_window_set_keep_below(window, TRUE);
        break;
    case 2:
        gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
        gtk_window_set_keep_above(window, TRUE);
        break;
    default:
        gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
        break;
    }
    g_signal_connect(widget, "draw", G_CALLBACK(GtkBackendSignals::Draw), &shown);
    g_signal_connect(widget, "map-event", G_CALLBACK(GtkBackendSignals::Map), &shown);
    g_signal_connect(widget, "unmap-event", G_CALLBACK(GtkBackendSignals::Unmap), &shown);
    gtk_widget_add_events(widget, GDK_STRUCTURE_MASK);
    GtkBackendSignals::ConnectInput(shown);
    // After a remake the entry still has its hints, so the new widget must be told of them here.
    gtk_widget_set_has_tooltip(widget, !shown.Hints.empty());
    // The plug-in's windows are no application windows: closing them is not for the user.
    g_signal_connect(widget, "delete-event", G_CALLBACK(gtk_true), nullptr);
}

// Brings the GTK window in line with the view: place, size, opacity, then visibility, so a window
// first appears where it belongs. Place and size are sent only when they differ from Applied. From
// {100,100,300,200} to {120,100,320,200} the left edge differs and the window moves, but the width
// is still 200 and no resize is sent.
void GtkBackend::Apply(Shown& shown) {
    const WindowView& v = shown.View;
    GtkWindow* window = GTK_WINDOW(shown.Widget);
    RECT rect = v.Rect;
    // GTK takes no size below one pixel; an empty rectangle is kept hidden by show below.
    const int width = std::max<int>(1, rect.right - rect.left);
    const int height = std::max<int>(1, rect.bottom - rect.top);
    // A window without a picture has no size: nothing to show (not even one pixel).
    const bool show = v.Visible && !v.Veiled && rect.right > rect.left && rect.bottom > rect.top;
    // A window that would appear off the monitors is put back, but not while the user is dragging
    // it.
    if (show && !placing_ && !input_.Moving()) {
        const POINT place = PlaceOnMonitors(rect, MonitorRects());
        if (place.x != rect.left || place.y != rect.top) {
            placing_ = true;
            // The host's answer arrives as a nested Apply with the corrected rectangle. placing_
            // makes that pass skip this correction, so it cannot recurse further.
            host_.SetPosition(shown.Handle, place.x, place.y); // comes back here
            placing_ = false;
            // The nested pass has applied the new place; going on would send the old rect again.
            return;
        }
    }
    if (!shown.Placed || rect.left != shown.Applied.left || rect.top != shown.Applied.top) {
        gtk_window_move(window, rect.left, rect.top);
    }
    if (!shown.Placed || rect.right - rect.left != shown.Applied.right - shown.Applied.left ||
        rect.bottom - rect.top != shown.Applied.bottom - shown.Applied.top) {
        // A window that is not resizable follows its size request, so resize alone would not be
        // enough.
        gtk_widget_set_size_request(shown.Widget, width, height);
        gtk_window_resize(window, width, height);
    }
    shown.Placed = true;
    shown.Applied = rect;
    gtk_widget_set_opacity(shown.Widget, OpacityForTransparent(v.Transparent));
    if (show && !gtk_widget_get_visible(shown.Widget)) {
        gtk_widget_show(shown.Widget);
    } else if (!show && gtk_widget_get_visible(shown.Widget)) {
        gtk_widget_hide(shown.Widget);
    }
}

// With a compositor the picture's alpha does the work and any shape is removed. Without one the
// window is cut to the picture's opaque pixels, each wholly in or out, so soft edges turn hard.
void GtkBackend::ApplyShape(Shown& shown) {
    if (composited_ || !shown.Image) {
        gtk_widget_shape_combine_region(shown.Widget, nullptr);
        return;
    }
    cairo_region_t* region = gdk_cairo_region_create_from_surface(shown.Image.get());
    gtk_widget_shape_combine_region(shown.Widget, region);
    cairo_region_destroy(region);
}

// Rebuilds each widget from its entry, which keeps the view, picture and hints. The shape is set
// before Apply so that the window appears already cut out.
void GtkBackend::RemakeAll() {
    GdkScreen* screen = gdk_screen_get_default();
    composited_ = gdk_screen_is_composited(screen) && gdk_screen_get_rgba_visual(screen);
    // The kept press belongs to a window about to be destroyed.
    DropTrigger();
    windows_.ForEach([this](Shown& shown) {
        gtk_widget_destroy(shown.Widget);
        Make(shown);
        ApplyShape(shown);
        Apply(shown);
    });
}

// Starts at most one timer, however many windows are veiled; PollVeils stops it.
void GtkBackend::WatchVeils() {
    if (!veilPoll_ && input_.AnyVeiled()) {
        veilPoll_ = g_timeout_add(kVeilPollMilliseconds, &GtkBackendSignals::PollVeils, this);
    }
}

void GtkBackend::WindowCreated(const WindowView& window) {
    Shown& shown = windows_.Add(window.Handle);
    shown.Backend = this;
    shown.Handle = window.Handle;
    // Make reads the number and level from the view, so it must be filled in first.
    shown.View = window;
    Make(shown);
    Apply(shown);
}

void GtkBackend::WindowChanged(const WindowView& window) {
    Shown* shown = windows_.Find(window.Handle);
    if (!shown) {
        return;
    }
    shown->View = window;
    Apply(*shown);
    if (window.Veiled) {
        WatchVeils();
    }
}

// Takes a new picture together with the view it was painted for. Drawing itself happens later,
// when GTK calls Draw.
void GtkBackend::WindowPainted(const WindowView& window, cairo_surface_t* image) {
    Shown* found = windows_.Find(window.Handle);
    if (!found) {
        return;
    }
    Shown& shown = *found;
    shown.View = window;
    // The entry takes a reference of its own and gives up the one on the old picture.
    shown.Image.reset(cairo_surface_reference(image));
    ApplyShape(shown);
    Apply(shown);
    gtk_widget_queue_draw(shown.Widget);
}

// The entry leaves the list first but lives to the end of this function, since destroying the
// widget can still call handlers that use it.
void GtkBackend::WindowDestroyed(HWND window) {
    const std::unique_ptr<Shown> shown = windows_.Remove(window);
    if (!shown) {
        return;
    }
    // A menu could no longer be opened from a press on this window.
    if (trigger_ && trigger_->any.window == gtk_widget_get_window(shown->Widget)) {
        DropTrigger();
    }
    gtk_widget_destroy(shown->Widget);
}

void GtkBackend::WindowHints(HWND window, const std::vector<HintView>& hints) {
    Shown* shown = windows_.Find(window);
    if (!shown) {
        return;
    }
    shown->Hints = hints;
    gtk_widget_set_has_tooltip(shown->Widget, !hints.empty());
    // Has GTK ask again, so a tip already on screen follows the new hints.
    gtk_widget_trigger_tooltip_query(shown->Widget);
}

// The X window's id, or 0 for an unknown or unmapped window.
unsigned long GtkBackend::Xid(HWND window) const {
    const Shown* shown = windows_.Find(window);
    if (!shown || !shown->Mapped) {
        return 0;
    }
    return GDK_WINDOW_XID(gtk_widget_get_window(shown->Widget));
}

} // namespace nimbora::shell
