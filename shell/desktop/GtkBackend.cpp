/*
 * Shows the window system's windows as borderless GTK windows on X11 and sends the user's input
 * back. The window system reports each created, changed, painted or destroyed window; the backend
 * keeps the latest view and picture in a Shown record, and apply brings the GTK widget in line
 * with it. Signal handlers go the other way: they turn GTK events into calls on the running window
 * system's InputRouter. Open has to succeed first, because the rest relies on GTK's default
 * display and screen. The last button press is kept in trigger_ so that a menu opened by it can
 * take over the pointer grab.
 */
#include "shell/desktop/GtkBackend.h"

#include "shell/desktop/DesktopPlacement.h"
#include "shell/veskelex/PopupMenu.h"
#include "shell/veskelex/TextCodec.h"
#include "shell/veskelex/WindowSystem.h"

#include <X11/Xlib.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gdk/gdkx.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <unistd.h>

namespace nimbora {
namespace {

// Button values of the platform's message box.
constexpr UINT kButtonsMask = 0x0000000F;
constexpr UINT kOkCancel = 1;
constexpr UINT kAbortRetryIgnore = 2;
constexpr UINT kYesNoCancel = 3;
constexpr UINT kYesNo = 4;
constexpr UINT kRetryCancel = 5;
// The button and icon fields each hold one code, not separate flags: 0x30 is the warning icon
// although it equals 0x10 | 0x20. They are therefore masked and compared whole.
constexpr UINT kIconMask = 0x000000F0;
constexpr UINT kIconError = 0x10;
constexpr UINT kIconQuestion = 0x20;
constexpr UINT kIconWarning = 0x30;
constexpr UINT kIconInformation = 0x40;
constexpr int kIdCancel = 2;
constexpr int kIdAbort = 3;
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// How often the pointer is looked at while a window hides under it.
constexpr guint kVeilPollMilliseconds = 100;

// Code-page text for GTK: UTF-8 with the platform's line breaks as newlines.
std::string Readable(const std::string& bytes) {
    std::string text = DecodeText(bytes, kShellCodePage);
    std::string out;
    // A CR LF pair and a lone CR each become one newline, and a lone LF passes through:
    // "a\r\nb\rc" gives "a\nb\nc".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

// A menu caption: the platform's "&" marks the mnemonic, GTK's "_" does.
std::string MenuCaption(const std::string& bytes) {
    const std::string text = Readable(bytes);
    std::string out;
    // "&Save_as" becomes "_Save__as" and "A && B" becomes "A & B". A "&" at the very end has no
    // letter to mark, so it falls through to the last branch and stays as it is. Line breaks and
    // tabs become spaces, which keeps the caption on one line.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_') {
            out += "__";
        } else if (text[i] == '&' && i + 1 < text.size()) {
            out += text[i + 1] == '&' ? "&" : "_";
            if (text[i + 1] == '&') {
                ++i;
            }
        } else if (text[i] == '\n' || text[i] == '\t') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

// Xlib ends the process anyway if an I/O error handler returns. _exit skips exit handlers and
// static destructors, which might otherwise use the dead connection.
int EndOnLostDisplay(Display* display) {
    std::fprintf(stderr, "veskel: the display %s went away; ending\n",
                 display ? DisplayString(display) : "");
    _exit(1);
}

// GDK reports root coordinates as doubles; they are rounded to the nearest pixel, halves away from
// zero, so 10.5 gives 11 and -10.5 gives -11.
POINT RootPoint(double x, double y) {
    return {static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
}

// The topmost hint whose area holds the point, or null.
const HintView* HintAt(const std::vector<HintView>& hints, int x, int y) {
    // Searched from the back because later hints lie on top of earlier ones. Right and bottom
    // edges are outside the area, so two hints that share an edge never both match. The result
    // points into the vector and is valid only until the hints are replaced.
    for (auto it = hints.rbegin(); it != hints.rend(); ++it) {
        const RECT& a = it->area;
        if (x >= a.left && x < a.right && y >= a.top && y < a.bottom) {
            return &*it;
        }
    }
    return nullptr;
}

// Null while no window system is running, so callers have to test it: GTK signals can arrive at
// such a time.
InputRouter* Router() {
    WindowSystem* system = WindowSystem::running();
    return system ? &system->input() : nullptr;
}

} // namespace

// What the backend knows of one window. The widget's signal handlers hold a plain pointer to this
// record, so it must keep its address and outlive the widget.
struct GtkBackend::Shown {
    GtkBackend* backend = nullptr;
    HWND handle = nullptr;
    WindowView view;
    GtkWidget* widget = nullptr;
    SurfacePtr image;
    std::vector<HintView> hints;
    bool placed = false; // moved to view.rect at least once
    bool mapped = false; // mapped, and set up as the flags ask
    RECT applied{};      // the rectangle last given to GTK
};

// Signal handlers, with access to the backend's windows.
struct GtkBackendSignals {
    // The last left press, shared by all windows so that a press in one window followed by a press
    // in another is not taken for a double click.
    struct PressRecord {
        HWND window = nullptr;
        guint32 time = 0;
        POINT at{};
    };
    static PressRecord& LastPress() {
        static PressRecord press;
        return press;
    }

    static gboolean Draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
        auto* shown = static_cast<GtkBackend::Shown*>(data);
        // SOURCE replaces the pixels together with their alpha instead of blending, so transparent
        // parts of the picture really clear what was there before. Without a picture the whole
        // window is cleared the same way.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        if (shown->image) {
            cairo_set_source_surface(cr, shown->image.get(), 0, 0);
            // On a scaled display one picture pixel covers several device pixels; NEAREST repeats
            // it rather than blurring the edges.
            if (gtk_widget_get_scale_factor(widget) > 1) {
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            }
        } else {
            cairo_set_source_rgba(cr, 0, 0, 0, 0);
        }
        cairo_paint(cr);
        return TRUE;
    }

    static gboolean Map(GtkWidget* widget, GdkEvent*, gpointer data) {
        auto* shown = static_cast<GtkBackend::Shown*>(data);
        if (shown->view.flags & VWF_GHOST) {
            // Set here, once mapped: set earlier, window managers do not copy it to their
            // frame and the clicks are eaten.
            cairo_region_t* none = cairo_region_create();
            gtk_widget_input_shape_combine_region(widget, none);
            cairo_region_destroy(none);
        }
        if (shown->view.zOrder == 0) {
            // Above other desktop-level windows (a file manager's desktop), below the rest.
            gdk_window_raise(gtk_widget_get_window(widget));
        }
        gdk_display_flush(gtk_widget_get_display(widget));
        // Set last, since xid() gives out the window's id only once this is true, when the input
        // shape and stacking have already been requested.
        shown->mapped = true;
        return FALSE;
    }

    static gboolean Unmap(GtkWidget*, GdkEvent*, gpointer data) {
        static_cast<GtkBackend::Shown*>(data)->mapped = false;
        return FALSE;
    }

    static gboolean Press(GtkWidget*, GdkEventButton* event, gpointer data) {
        auto* shown = static_cast<GtkBackend::Shown*>(data);
        InputRouter* router = Router();
        // For a double click GDK sends the second ordinary press and then an extra event of a
        // double-press type. Only ordinary presses pass here, so each physical press reaches the
        // router once.
        if (!router || event->type != GDK_BUTTON_PRESS ||
            (event->button != 1 && event->button != 3)) {
            return TRUE; // GTK's own double and triple presses: recognised below instead
        }
        const POINT at = RootPoint(event->x_root, event->y_root);
        bool doubleClick = false;
        if (event->button == 1) {
            // These values stand if the settings do not supply their own.
            gint time = 400;
            gint distance = 5;
            g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &time,
                         "gtk-double-click-distance", &distance, nullptr);
            PressRecord& last = LastPress();
            // With 400 ms and 5 pixels, presses at time 1000 and 1300, 4 pixels apart, make a
            // double click; at 1500 the second would be a single one. The subtraction is unsigned,
            // so it still gives the right interval when the server's 32-bit time wraps round.
            doubleClick = last.window == shown->handle &&
                          event->time - last.time <= static_cast<guint32>(time) &&
                          std::abs(at.x - last.at.x) <= distance &&
                          std::abs(at.y - last.at.y) <= distance;
            // A double click clears the record, so a quick third press counts as a new single
            // press and not as a second double click. Right presses leave the record alone.
            last = doubleClick ? PressRecord{} : PressRecord{shown->handle, event->time, at};
        }
        // Kept before the router hears of the press, because handling it may open a menu, and
        // trackMenu looks at this event. The record shown is not used after the router call.
        shown->backend->keepTrigger(reinterpret_cast<GdkEvent*>(event));
        router->buttonDown(shown->handle, at,
                           event->button == 1 ? MouseButton::Left : MouseButton::Right,
                           doubleClick);
        return TRUE;
    }

    static gboolean Release(GtkWidget*, GdkEventButton* event, gpointer data) {
        auto* shown = static_cast<GtkBackend::Shown*>(data);
        InputRouter* router = Router();
        if (router && (event->button == 1 || event->button == 3)) {
            router->buttonUp(shown->handle, RootPoint(event->x_root, event->y_root),
                             event->button == 1 ? MouseButton::Left : MouseButton::Right);
        }
        return TRUE;
    }

    static gboolean Motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
        auto* shown = static_cast<GtkBackend::Shown*>(data);
        if (InputRouter* router = Router()) {
            router->pointerMoved(shown->handle, RootPoint(event->x_root, event->y_root));
        }
        return TRUE;
    }

    static gboolean Crossing(GtkWidget*, GdkEventCrossing* event, gpointer data) {
        auto* shown = static_cast<GtkBackend::Shown*>(data);
        InputRouter* router = Router();
        // Grabs (menus) make crossings of their own; they are no enter or leave of a user.
        if (!router || event->mode != GDK_CROSSING_NORMAL) {
            return FALSE;
        }
        // An enter counts as a pointer movement, so the router learns the position even if the
        // pointer then rests. A leave with detail INFERIOR only goes into a child window, so the
        // pointer is still inside.
        if (event->type == GDK_ENTER_NOTIFY) {
            router->pointerMoved(shown->handle, RootPoint(event->x_root, event->y_root));
        } else if (event->detail != GDK_NOTIFY_INFERIOR) {
            router->pointerLeft(shown->handle);
        }
        return FALSE;
    }

    static gboolean Tooltip(GtkWidget*, gint x, gint y, gboolean, GtkTooltip* tooltip,
                            gpointer data) {
        const HintView* hint = HintAt(static_cast<GtkBackend::Shown*>(data)->hints, x, y);
        if (!hint) {
            return FALSE;
        }
        gtk_tooltip_set_text(tooltip, Readable(hint->text).c_str());
        const RECT& a = hint->area;
        // GDK wants a width and height instead of a right and bottom edge: left 10 and right 30
        // give width 20. The tip area ties the text to this hint, so moving to another part of the
        // window asks again.
        const GdkRectangle area{a.left, a.top, a.right - a.left, a.bottom - a.top};
        gtk_tooltip_set_tip_area(tooltip, &area);
        return TRUE;
    }

    static void CompositedChanged(GdkScreen*, gpointer data) {
        static_cast<GtkBackend*>(data)->remakeAll();
    }

    static gboolean PollVeils(gpointer data) {
        auto* backend = static_cast<GtkBackend*>(data);
        InputRouter* router = Router();
        // A hidden window gets no pointer events, so the position is asked of the display instead
        // of waiting for motion.
        GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (router && pointer) {
            gint x = 0;
            gint y = 0;
            gdk_device_get_position(pointer, nullptr, &x, &y);
            router->pointerAt(POINT{x, y});
        }
        // Tested after pointerAt, which may have changed what is veiled. The id is cleared
        // together with removing the source: watchVeils can then start a new timer, and the
        // destructor does not remove a source that is already gone.
        if (!router || !router->anyVeiled()) {
            backend->veilPoll_ = 0;
            return G_SOURCE_REMOVE;
        }
        return G_SOURCE_CONTINUE;
    }
};

std::string GtkBackend::Title(int number) {
    return "veskel window " + std::to_string(number);
}

// Starts GTK and returns the backend, or returns null with the reason in error. The allowed
// backends must be set before GTK is initialised, as the display is opened there.
std::unique_ptr<GtkBackend> GtkBackend::Open(std::string& error) {
    // Placing, keeping below and skipping the taskbar need X11 (XWayland on Wayland).
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr) || !gdk_display_get_default()) {
        const char* display = g_getenv("DISPLAY");
        error = display && *display ? std::string("cannot open the display ") + display
                                    : "no display (DISPLAY is not set)";
        return nullptr;
    }
    // Installed after GTK's start, since GDK sets an I/O error handler of its own while starting.
    XSetIOErrorHandler(&EndOnLostDisplay);
    return std::unique_ptr<GtkBackend>(new GtkBackend);
}

GtkBackend::GtkBackend() {
    GdkScreen* screen = gdk_screen_get_default();
    // Per-pixel transparency needs both a running compositor and a visual with an alpha channel.
    // If either is lacking, applyShape cuts the windows out instead.
    composited_ = gdk_screen_is_composited(screen) && gdk_screen_get_rgba_visual(screen);
    compositedHandler_ = g_signal_connect(screen, "composited-changed",
                                          G_CALLBACK(GtkBackendSignals::CompositedChanged), this);
}

GtkBackend::~GtkBackend() {
    if (trigger_) {
        gdk_event_free(trigger_);
    }
    if (veilPoll_) {
        g_source_remove(veilPoll_);
    }
    // The timer and this handler carry a plain pointer to the backend, so both are removed before
    // it goes. The widgets are destroyed here too, while the Shown records their handlers point to
    // still exist.
    g_signal_handler_disconnect(gdk_screen_get_default(), compositedHandler_);
    for (auto& [handle, shown] : windows_) {
        if (shown->widget) {
            gtk_widget_destroy(shown->widget);
        }
    }
    // Let the X server hear of it before a test or the program looks.
    gdk_display_flush(gdk_display_get_default());
}

// Builds a fresh, still hidden GTK window for the record, at creation and again whenever
// compositing changes. It sets only what stays fixed for the widget's life; position, size,
// opacity and visibility are left to apply.
void GtkBackend::make(Shown& shown) {
    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    shown.widget = widget;
    // A new widget has no position or size yet; clearing this makes the next apply send both, even
    // if the rectangle equals the one last applied.
    shown.placed = false;
    shown.mapped = false;
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, Title(shown.view.number).c_str());
    gtk_widget_set_app_paintable(widget, TRUE);
    GdkScreen* screen = gtk_widget_get_screen(widget);
    if (composited_) {
        // The visual has to be chosen before the window is realized; it cannot be changed
        // afterwards, which is why remakeAll builds new widgets.
        gtk_widget_set_visual(widget, gdk_screen_get_rgba_visual(screen));
    }
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_window_set_skip_pager_hint(window, TRUE);
    gtk_window_set_accept_focus(window, FALSE);
    gtk_window_set_focus_on_map(window, FALSE);
    gtk_window_stick(window);
    // 0 keeps the window at desktop level below others, 2 keeps it above, and other values stack
    // normally.
    switch (shown.view.zOrder) {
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
    gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                      GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK |
                                      GDK_LEAVE_NOTIFY_MASK | GDK_STRUCTURE_MASK);
    g_signal_connect(widget, "draw", G_CALLBACK(GtkBackendSignals::Draw), &shown);
    g_signal_connect(widget, "map-event", G_CALLBACK(GtkBackendSignals::Map), &shown);
    g_signal_connect(widget, "unmap-event", G_CALLBACK(GtkBackendSignals::Unmap), &shown);
    g_signal_connect(widget, "button-press-event", G_CALLBACK(GtkBackendSignals::Press), &shown);
    g_signal_connect(widget, "button-release-event", G_CALLBACK(GtkBackendSignals::Release),
                     &shown);
    g_signal_connect(widget, "motion-notify-event", G_CALLBACK(GtkBackendSignals::Motion), &shown);
    g_signal_connect(widget, "enter-notify-event", G_CALLBACK(GtkBackendSignals::Crossing), &shown);
    g_signal_connect(widget, "leave-notify-event", G_CALLBACK(GtkBackendSignals::Crossing), &shown);
    g_signal_connect(widget, "query-tooltip", G_CALLBACK(GtkBackendSignals::Tooltip), &shown);
    // A remade window may already have hints, so the tooltip switch follows the stored list rather
    // than starting off.
    gtk_widget_set_has_tooltip(widget, !shown.hints.empty());
    // The plug-in's windows are no application windows: closing them is not for the user.
    g_signal_connect(widget, "delete-event", G_CALLBACK(gtk_true), nullptr);
}

// Makes the GTK window match shown.view, and can be called as often as wanted: it compares with
// the applied rectangle and the current visibility and sends moves, resizes, shows and hides only
// where they differ.
void GtkBackend::apply(Shown& shown) {
    const WindowView& v = shown.view;
    GtkWindow* window = GTK_WINDOW(shown.widget);
    RECT rect = v.rect;
    // GTK needs sizes of at least 1. An empty rectangle, such as left 5 and right 5, is therefore
    // given width 1, but show below is false and the window stays hidden.
    const int width = std::max<int>(1, rect.right - rect.left);
    const int height = std::max<int>(1, rect.bottom - rect.top);
    // A window without a picture has no size: nothing to show (not even one pixel).
    const bool show = v.visible && !v.veiled && rect.right > rect.left && rect.bottom > rect.top;
    InputRouter* router = Router();
    // A window about to be seen is checked against the monitors, unless the user is moving one,
    // when a correction would pull it away from the pointer. Hidden windows keep their position
    // unchecked.
    if (show && !placing_ && !(router && router->moving())) {
        std::vector<RECT> monitors;
        GdkDisplay* display = gdk_display_get_default();
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
            GdkRectangle g{};
            gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &g);
            monitors.push_back(RECT{g.x, g.y, g.x + g.width, g.y + g.height});
        }
        const POINT place = PlaceOnMonitors(rect, monitors);
        if (place.x != rect.left || place.y != rect.top) {
            if (WindowSystem* system = WindowSystem::running()) {
                // The new place goes through the window system so that its own record of the
                // position changes too. placing_ stops an apply that runs inside setPosition from
                // seeking a place again. This call then returns, because its copy in rect still
                // holds the old position.
                placing_ = true;
                system->setPosition(shown.handle, place.x, place.y); // comes back here
                placing_ = false;
                return;
            }
        }
    }
    // Position and size are compared separately: going from (10,10)-(110,60) to (20,10)-(120,60)
    // moves the window but does not resize it, as the width stays 100.
    if (!shown.placed || rect.left != shown.applied.left || rect.top != shown.applied.top) {
        gtk_window_move(window, rect.left, rect.top);
    }
    if (!shown.placed || rect.right - rect.left != shown.applied.right - shown.applied.left ||
        rect.bottom - rect.top != shown.applied.bottom - shown.applied.top) {
        // A window that is not resizable takes its size from its request, so the resize alone
        // would not be enough.
        gtk_widget_set_size_request(shown.widget, width, height);
        gtk_window_resize(window, width, height);
    }
    shown.placed = true;
    shown.applied = rect;
    // Set before showing, so that the window does not first appear with its former opacity.
    gtk_widget_set_opacity(shown.widget, OpacityForTransparent(v.transparent));
    if (show && !gtk_widget_get_visible(shown.widget)) {
        gtk_widget_show(shown.widget);
    } else if (!show && gtk_widget_get_visible(shown.widget)) {
        gtk_widget_hide(shown.widget);
    }
}

// With compositing the alpha channel does the work, and a null region removes any shape. Without
// it, each pixel is either in the window or not, so the region is taken from the covered parts of
// the picture.
void GtkBackend::applyShape(Shown& shown) {
    if (composited_ || !shown.image) {
        gtk_widget_shape_combine_region(shown.widget, nullptr);
        return;
    }
    cairo_region_t* region = gdk_cairo_region_create_from_surface(shown.image.get());
    gtk_widget_shape_combine_region(shown.widget, region);
    cairo_region_destroy(region);
}

void GtkBackend::remakeAll() {
    GdkScreen* screen = gdk_screen_get_default();
    composited_ = gdk_screen_is_composited(screen) && gdk_screen_get_rgba_visual(screen);
    // The kept event refers to a window that is about to be destroyed.
    if (trigger_) {
        gdk_event_free(trigger_);
        trigger_ = nullptr;
    }
    for (auto& [handle, shown] : windows_) {
        // Destroyed first, as make overwrites the widget pointer. The picture, view and hints stay
        // in the record, so the new widget can be shaped, placed and drawn without a new paint
        // from the window system.
        gtk_widget_destroy(shown->widget);
        make(*shown);
        applyShape(*shown);
        apply(*shown);
    }
}

void GtkBackend::watchVeils() {
    InputRouter* router = Router();
    // The stored id makes sure there is one timer at most, however often a veiled window changes.
    // The timer ends itself once nothing is veiled.
    if (!veilPoll_ && router && router->anyVeiled()) {
        veilPoll_ = g_timeout_add(kVeilPollMilliseconds, &GtkBackendSignals::PollVeils, this);
    }
}

void GtkBackend::keepTrigger(GdkEvent* event) {
    if (trigger_) {
        gdk_event_free(trigger_);
    }
    // GTK's event is valid only during its handler, so a copy is kept. It is owned here and freed
    // when replaced, when its window goes, or with the backend.
    trigger_ = gdk_event_copy(event);
}

void GtkBackend::windowCreated(const WindowView& window) {
    // Held on the heap, so the address that make hands to the signal handlers stays the same when
    // the pointer is moved into the map.
    auto shown = std::make_unique<Shown>();
    shown->backend = this;
    shown->handle = window.handle;
    shown->view = window;
    make(*shown);
    apply(*shown);
    windows_[window.handle] = std::move(shown);
}

void GtkBackend::windowChanged(const WindowView& window) {
    const auto it = windows_.find(window.handle);
    if (it == windows_.end()) {
        return;
    }
    it->second->view = window;
    apply(*it->second);
    if (window.veiled) {
        watchVeils();
    }
}

void GtkBackend::windowPainted(const WindowView& window, cairo_surface_t* image) {
    const auto it = windows_.find(window.handle);
    if (it == windows_.end()) {
        return;
    }
    Shown& shown = *it->second;
    shown.view = window;
    // Takes a reference of its own, so the caller may drop its one after the call. A null image
    // passes through as null and leaves the window clear.
    shown.image.reset(cairo_surface_reference(image));
    // Shaped before apply, which may show the window: it then appears already cut out and not as a
    // full rectangle.
    applyShape(shown);
    apply(shown);
    // A new picture of the same size changes nothing in GTK's eyes, so the redraw has to be asked
    // for.
    gtk_widget_queue_draw(shown.widget);
}

void GtkBackend::windowDestroyed(HWND window) {
    const auto it = windows_.find(window);
    if (it == windows_.end()) {
        return;
    }
    if (trigger_ && trigger_->any.window == gtk_widget_get_window(it->second->widget)) {
        gdk_event_free(trigger_);
        trigger_ = nullptr;
    }
    // The widget goes before the record, because its handlers point to the record.
    gtk_widget_destroy(it->second->widget);
    windows_.erase(it);
}

void GtkBackend::windowHints(HWND window, const std::vector<HintView>& hints) {
    const auto it = windows_.find(window);
    if (it == windows_.end()) {
        return;
    }
    it->second->hints = hints;
    gtk_widget_set_has_tooltip(it->second->widget, !hints.empty());
    // Asks for the tooltip anew, so that one already on screen follows the new hints without the
    // pointer having to move.
    gtk_widget_trigger_tooltip_query(it->second->widget);
}

namespace {

// State of one open menu. It lives on trackMenu's stack and is shared with the item and menu
// handlers while the nested loop runs.
struct MenuRun {
    GMainLoop* loop = nullptr;
    UINT_PTR chosen = 0;
};

void OnMenuItem(GtkMenuItem* item, gpointer data) {
    static_cast<MenuRun*>(data)->chosen = static_cast<UINT_PTR>(
        reinterpret_cast<std::uintptr_t>(g_object_get_data(G_OBJECT(item), "id")));
}

void OnMenuDone(GtkMenuShell*, gpointer data) {
    // The chosen item is activated right after the menu closes: end the loop after that.
    g_idle_add(
        [](gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        static_cast<MenuRun*>(data)->loop);
}

} // namespace

UINT_PTR GtkBackend::trackMenu(const MenuView& view) {
    // Blocks until the menu closes, yet windows keep drawing and timers keep firing, because a
    // nested main loop handles their events. The answer is the chosen item's id, or 0 if nothing
    // was chosen.
    MenuRun run;
    GtkWidget* menu = gtk_menu_new();
    for (const MenuItemView& item : view.items) {
        GtkWidget* entry = item.separator
                               ? gtk_separator_menu_item_new()
                               : gtk_menu_item_new_with_mnemonic(MenuCaption(item.text).c_str());
        if (!item.separator) {
            gtk_widget_set_sensitive(entry, item.enabled);
            g_object_set_data(G_OBJECT(entry), "id",
                              reinterpret_cast<gpointer>(static_cast<std::uintptr_t>(item.id)));
            g_signal_connect(entry, "activate", G_CALLBACK(OnMenuItem), &run);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
    }
    // For a GtkMenu this shows the items but not the menu itself, so the visibility test further
    // down tells whether the popup succeeded.
    gtk_widget_show_all(menu);
    run.loop = g_main_loop_new(nullptr, FALSE);
    g_signal_connect(menu, "deactivate", G_CALLBACK(OnMenuDone), &run);
    // The kept press may be an old one from elsewhere, so it counts only within less than 2 pixels
    // of the wanted point: a press at x 100 fits a menu at 101 but not at 102. Reading the button
    // member is valid because only Press stores events here.
    const bool pressedHere = trigger_ && std::abs(trigger_->button.x_root - view.at.x) < 2 &&
                             std::abs(trigger_->button.y_root - view.at.y) < 2;
    if (pressedHere) {
        // The press that led here: GTK grabs the pointer with it, at the pointer.
        gtk_menu_popup_at_pointer(GTK_MENU(menu), trigger_);
    } else {
        const GdkRectangle at{view.at.x, view.at.y, 1, 1};
        gtk_menu_popup_at_rect(GTK_MENU(menu), gdk_get_default_root_window(), &at,
                               GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
    }
    // A menu that did not open would never send "deactivate", and the loop would wait for ever.
    if (gtk_widget_get_visible(menu)) {
        g_main_loop_run(run.loop);
    } else {
        std::fprintf(stderr, "veskel: the menu could not be shown\n");
    }
    g_main_loop_unref(run.loop);
    gtk_widget_destroy(menu);
    return IsChoosable(view.items, run.chosen) ? run.chosen : 0;
}

int GtkBackend::messageBox(HWND, const std::string& text, const std::string& caption, UINT type) {
    GtkMessageType kind = GTK_MESSAGE_OTHER;
    // Example: type 0x34 has icon code 0x30 and button code 4, so it gives a warning box with Yes
    // and No, and closing it answers No.
    switch (type & kIconMask) {
    case kIconError:
        kind = GTK_MESSAGE_ERROR;
        break;
    case kIconQuestion:
        kind = GTK_MESSAGE_QUESTION;
        break;
    case kIconWarning:
        kind = GTK_MESSAGE_WARNING;
        break;
    case kIconInformation:
        kind = GTK_MESSAGE_INFO;
        break;
    default:
        break;
    }
    // The text goes in as an argument to "%s", so a percent sign in it is shown and not read as a
    // format.
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, kind, GTK_BUTTONS_NONE,
                                               "%s", Readable(text).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), Readable(caption).c_str());
    std::vector<std::pair<const char*, int>> buttons;
    int closed = IDOK; // what closing the box answers
    switch (type & kButtonsMask) {
    case kOkCancel:
        buttons = {{"_OK", IDOK}, {"_Cancel", kIdCancel}};
        closed = kIdCancel;
        break;
    case kAbortRetryIgnore:
        buttons = {{"_Abort", kIdAbort}, {"_Retry", kIdRetry}, {"_Ignore", kIdIgnore}};
        closed = kIdAbort;
        break;
    case kYesNoCancel:
        buttons = {{"_Yes", kIdYes}, {"_No", kIdNo}, {"_Cancel", kIdCancel}};
        closed = kIdCancel;
        break;
    case kYesNo:
        buttons = {{"_Yes", kIdYes}, {"_No", kIdNo}};
        closed = kIdNo;
        break;
    case kRetryCancel:
        buttons = {{"_Retry", kIdRetry}, {"_Cancel", kIdCancel}};
        closed = kIdCancel;
        break;
    default:
        buttons = {{"_OK", IDOK}};
        break;
    }
    for (const auto& [label, id] : buttons) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), label, id);
    }
    // The first button listed answers the Enter key, so the order of each list above matters.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons.front().second);
    if (type & MB_TOPMOST) {
        gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    }
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // The button ids are positive, while GTK's own answers, such as the one for closing the
    // window, are negative. Those are turned into the answer chosen above for the set of buttons.
    return response > 0 ? response : closed;
}

// True means that a handler was launched, not that the page was loaded. On failure the reason goes
// to stderr.
bool GtkBackend::openUrl(const std::string& url) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        std::fprintf(stderr, "veskel: cannot open %s: %s\n", url.c_str(),
                     error ? error->message : "no handler");
        g_clear_error(&error);
        return false;
    }
    return true;
}

int GtkBackend::pixelsPerInch() const {
    const double resolution = gdk_screen_get_resolution(gdk_screen_get_default());
    // GDK gives -1 when no resolution is set; 96 is used then.
    return resolution > 0 ? static_cast<int>(std::lround(resolution)) : 96;
}

// Uses the primary monitor, or the first one if none is marked primary, and never returns less
// than 1, so callers can multiply or divide by it.
int GtkBackend::deviceScale() const {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display && gdk_display_get_n_monitors(display) > 0) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    const int scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
    return scale > 1 ? scale : 1;
}

// 0 for an unknown window and for one that is not mapped at the moment, including a hidden or
// newly remade one. The id changes when remakeAll replaces the widget, so it should be asked for
// afresh rather than stored.
unsigned long GtkBackend::xid(HWND window) const {
    const auto it = windows_.find(window);
    if (it == windows_.end() || !it->second->mapped) {
        return 0;
    }
    return GDK_WINDOW_XID(gtk_widget_get_window(it->second->widget));
}

// Uses the same search and text conversion as the real tooltip, so both agree. The point counts
// from the window's top left corner; an unknown window or a spot without a hint gives an empty
// string.
std::string GtkBackend::tooltipAt(HWND window, POINT point) const {
    const auto it = windows_.find(window);
    const HintView* hint =
        it == windows_.end() ? nullptr : HintAt(it->second->hints, point.x, point.y);
    return hint ? Readable(hint->text) : std::string();
}

} // namespace nimbora
