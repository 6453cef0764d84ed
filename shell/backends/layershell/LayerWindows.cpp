// The layer-shell backend's windows: of the Backend seam, WindowCreated, WindowChanged,
// WindowPainted, WindowDestroyed and WindowHints (making, placing by output and margins,
// showing, painting and ending the surfaces), and opening the display. Input is in
// LayerPointer.cpp, menus, boxes, addresses and the screen in LayerModal.cpp.

#include "shell/backends/layershell/LayerShown.h"

#include "shell/backends/layershell/WaylandProbe.h"
#include "shell/backends/toolkit/DesktopPlacement.h"
#include "shell/backends/toolkit/GtkScreen.h"
#include "shell/backends/toolkit/GtkText.h"
#include "shell/backends/toolkit/HintLookup.h"
#include "shell/backends/toolkit/ToolkitTheme.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <gdk/gdkwayland.h>
#include <gtk-layer-shell.h>
#include <string>

namespace nimbora::shell {
namespace {

// Keeps one GTK layer surface for each window reported through the seam and brings it in line with
// that window's latest view. The seam's calls store the new view, image or hints in a Shown, and
// Apply turns the view into an output, margins, a size and visibility. GTK's signals come back
// through LayerSignals with the same Shown: Draw paints the stored image, while Map and Unmap tell
// LayerPointer which surface exists and where. Open comes first, since the constructor takes the
// Wayland display from the GDK that Open started.
int MonitorIndex(GdkMonitor* monitor) {
    GdkDisplay* display = gdk_display_get_default();
    // Compares addresses only and never reads through `monitor`. A null one skips the loop and
    // gives -1, as does one GDK no longer lists; Apply takes -1 as the sign to choose an output
    // afresh.
    for (int i = 0; monitor && i < gdk_display_get_n_monitors(display); ++i) {
        if (gdk_display_get_monitor(display, i) == monitor) {
            return i;
        }
    }
    return -1;
}

// GDK ends the process when the compositor goes away, saying so in its own words first: the
// person is told in ours, as the X11 backend does. GTK logs through GLib's structured log, so
// this is the process's log writer (GLib takes one writer per process; nothing else sets it).
GLogWriterOutput WriteLog(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
    const char* domain = "";
    const char* message = "";
    for (gsize i = 0; i < count; ++i) {
        // A negative length marks a null-terminated value in GLib's log fields; one with a length
        // may lack the terminator, so it is not read as a C string here.
        if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].length < 0) {
            domain = static_cast<const char*>(fields[i].value);
        } else if (std::strcmp(fields[i].key, "MESSAGE") == 0 && fields[i].length < 0) {
            message = static_cast<const char*>(fields[i].value);
        }
    }
    const std::string text = message;
    // Both the domain and the start of the text must match: rfind with position 0 tests the prefix
    // only, so the same words later in a message do not count.
    if (std::strcmp(domain, "Gdk") == 0 &&
        (text.rfind("Error reading events from display", 0) == 0 ||
         text.rfind("Lost connection to Wayland compositor", 0) == 0 ||
         text.rfind("Error flushing display", 0) == 0)) {
        const char* name = g_getenv("WAYLAND_DISPLAY");
        std::fprintf(stderr, "veskel: the Wayland display %s went away (%s); ending\n",
                     name ? name : "", text.c_str());
        return G_LOG_WRITER_HANDLED;
    }
    return g_log_writer_default(level, fields, count, nullptr);
}

} // namespace

// The handlers have the plain C signatures GTK calls. For the widget signals `data` is the
// window's Shown, so that object must stay at its address as long as the widget lives; for the
// display's signals it is the backend.
struct LayerSignals {
    static gboolean Draw(GtkWidget*, cairo_t* cr, gpointer data) {
        auto* shown = static_cast<LayerShellBackend::Shown*>(data);
        // SOURCE replaces what is there, alpha included, so this clears the surface to full
        // transparency. With OVER, painting a transparent colour would change nothing.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        cairo_paint(cr);
        // A veiled window, or one without an image yet, stops at the cleared surface: it stays
        // mapped but shows nothing.
        if (shown->Image && !shown->View.Veiled) {
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_set_source_surface(cr, shown->Image.get(), 0, 0);
            if (shown->Backend->DeviceScale() > 1) {
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            }
            // The compositor has no window opacity for us: it is painted into the image.
            cairo_paint_with_alpha(cr, OpacityForTransparent(shown->View.Transparent));
        }
        return TRUE;
    }

    static gboolean Map(GtkWidget* widget, GdkEvent*, gpointer data) {
        auto* shown = static_cast<LayerShellBackend::Shown*>(data);
        // An empty input region lets the pointer through to whatever is below. It is set at each
        // mapping, when the widget has its GDK window.
        if (shown->View.Flags & VWF_GHOST) {
            cairo_region_t* none = cairo_region_create();
            gtk_widget_input_shape_combine_region(widget, none);
            cairo_region_destroy(none);
        }
        GdkWindow* window = gtk_widget_get_window(widget);
        shown->Surface = window ? gdk_wayland_window_get_wl_surface(window) : nullptr;
        if (shown->Surface) {
            // Apply sets Applied before it shows the widget, so the origin given here is the
            // screen place that the margins stand for.
            shown->Backend->pointer_->Attach(shown->Surface, shown->Handle,
                                             POINT{shown->Applied.left, shown->Applied.top});
        }
        return FALSE;
    }

    static gboolean Unmap(GtkWidget*, GdkEvent*, gpointer data) {
        auto* shown = static_cast<LayerShellBackend::Shown*>(data);
        if (shown->Surface) {
            shown->Backend->pointer_->Detach(shown->Surface);
            shown->Surface = nullptr;
        }
        return FALSE;
    }

    // GTK's own press: the trigger a menu popup needs on Wayland (its seat and serial).
    static gboolean Press(GtkWidget*, GdkEventButton* event, gpointer data) {
        auto* shown = static_cast<LayerShellBackend::Shown*>(data);
        // GTK sends double and triple presses through this same signal, with their own types; only
        // the plain press is kept.
        if (event->type == GDK_BUTTON_PRESS) {
            shown->Backend->KeepTrigger(reinterpret_cast<GdkEvent*>(event));
        }
        return FALSE;
    }

    static gboolean Tooltip(GtkWidget*, gint x, gint y, gboolean, GtkTooltip* tooltip,
                            gpointer data) {
        // The hint is looked up at the pointer's point in the widget. Without one, FALSE tells GTK
        // to show no tooltip.
        const HintView* hint = HintAt(static_cast<LayerShellBackend::Shown*>(data)->Hints, x, y);
        if (!hint) {
            return FALSE;
        }
        UseDesktopTheme();
        gtk_tooltip_set_text(tooltip, ReadableText(hint->Text).c_str());
        const RECT& a = hint->Area;
        // RECT holds edges, GDK wants a size: left 10 and right 50 give x 10 and width 40. The tip
        // area ties the tooltip to this hint, so GTK asks again when the pointer leaves it.
        const GdkRectangle area{a.left, a.top, a.right - a.left, a.bottom - a.top};
        gtk_tooltip_set_tip_area(tooltip, &area);
        return TRUE;
    }

    // An output came or went: every window is placed again (one on an output that went is
    // brought onto another).
    static void MonitorsChanged(GdkDisplay*, GdkMonitor*, gpointer data) {
        static_cast<LayerShellBackend*>(data)->ApplyAll();
    }
};

base::Result<std::unique_ptr<LayerShellBackend>> LayerShellBackend::Open(BackendLinks links) {
    if (const base::Result<void, WaylandOffer> probed = ProbeWayland(); !probed) {
        return base::Fail(probed.Error());
    }
    // Takes effect only before GDK opens a display, so it comes ahead of gtk_init_check, which
    // reports a failure where gtk_init would end the process.
    gdk_set_allowed_backends("wayland");
    GdkDisplay* display = gtk_init_check(nullptr, nullptr) ? gdk_display_get_default() : nullptr;
    if (!display || !GDK_IS_WAYLAND_DISPLAY(display)) {
        return base::Fail(std::string("the toolkit cannot open the Wayland display ") +
                          (g_getenv("WAYLAND_DISPLAY") ? g_getenv("WAYLAND_DISPLAY") : ""));
    }
    if (!gtk_layer_is_supported()) {
        return base::Fail("the toolkit finds no layer shell on the Wayland display");
    }
    // Static, not a member: GLib accepts the writer once per process, while a backend may be
    // opened again after an earlier one was closed. It is set only once every check has passed.
    static bool writerSet = false;
    if (!writerSet) {
        writerSet = true;
        g_log_set_writer_func(&WriteLog, nullptr, nullptr);
    }
    return std::unique_ptr<LayerShellBackend>(new LayerShellBackend(links));
}

LayerShellBackend::LayerShellBackend(BackendLinks links) : input_(links.Input), host_(links.Host) {
    GdkDisplay* display = gdk_display_get_default();
    pointer_ = std::make_unique<LayerPointer>(gdk_wayland_display_get_wl_display(display), input_);
    monitorsAdded_ =
        g_signal_connect(display, "monitor-added", G_CALLBACK(LayerSignals::MonitorsChanged), this);
    monitorsRemoved_ = g_signal_connect(display, "monitor-removed",
                                        G_CALLBACK(LayerSignals::MonitorsChanged), this);
}

// GTK's event is valid only during its handler, so a copy is kept. The backend owns that copy and
// holds at most one, the latest press; the one before is freed here.
void LayerShellBackend::KeepTrigger(GdkEvent* event) {
    if (trigger_) {
        gdk_event_free(trigger_);
    }
    trigger_ = gdk_event_copy(event);
}

LayerShellBackend::~LayerShellBackend() {
    if (trigger_) {
        gdk_event_free(trigger_);
    }
    GdkDisplay* display = gdk_display_get_default();
    // The display outlives the backend; a handler left connected would call ApplyAll on a
    // destroyed object at the next change of outputs.
    g_signal_handler_disconnect(display, monitorsAdded_);
    g_signal_handler_disconnect(display, monitorsRemoved_);
    // The widgets go before the pointer, because Unmap reaches it through pointer_.
    windows_.ForEach([](Shown& shown) { gtk_widget_destroy(shown.Widget); });
    pointer_.reset();
    gdk_display_flush(display);
}

void LayerShellBackend::Make(Shown& shown) {
    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    shown.Widget = widget;
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, ("veskel window " + std::to_string(shown.View.Number)).c_str());
    // Has to come before the widget is realized, for only then can GTK give it a layer surface in
    // place of an ordinary window. The layer, anchors and margins build on it.
    gtk_layer_init_for_window(window);
    gtk_layer_set_namespace(window, kNamespace);
    gtk_layer_set_layer(window, shown.View.ZOrder == 2 ? GTK_LAYER_SHELL_LAYER_TOP
                                                       : GTK_LAYER_SHELL_LAYER_BOTTOM);
    gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_LEFT, TRUE);
    gtk_layer_set_anchor(window, GTK_LAYER_SHELL_EDGE_TOP, TRUE);
    // Placed from the output's corner, not moved aside by panels.
    gtk_layer_set_exclusive_zone(window, -1);
    gtk_layer_set_keyboard_mode(window, GTK_LAYER_SHELL_KEYBOARD_MODE_NONE);
    // Keeps GTK from painting its theme background, which would show behind the transparent parts
    // of the image.
    gtk_widget_set_app_paintable(widget, TRUE);
    // The visual with an alpha channel must be chosen before the widget is realized; it is what
    // makes the cleared pixels in Draw transparent.
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget))) {
        gtk_widget_set_visual(widget, rgba);
    }
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_accept_focus(window, FALSE);
    // GTK's own pointer events serve its tooltips; our input comes from LayerPointer.
    gtk_widget_add_events(widget, GDK_STRUCTURE_MASK | GDK_POINTER_MOTION_MASK |
                                      GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                                      GDK_BUTTON_PRESS_MASK);
    g_signal_connect(widget, "button-press-event", G_CALLBACK(LayerSignals::Press), &shown);
    g_signal_connect(widget, "draw", G_CALLBACK(LayerSignals::Draw), &shown);
    g_signal_connect(widget, "map-event", G_CALLBACK(LayerSignals::Map), &shown);
    g_signal_connect(widget, "unmap-event", G_CALLBACK(LayerSignals::Unmap), &shown);
    g_signal_connect(widget, "query-tooltip", G_CALLBACK(LayerSignals::Tooltip), &shown);
    gtk_widget_set_has_tooltip(widget, !shown.Hints.empty());
    // gtk_true answers that the event is handled, so a close request does not make GTK destroy the
    // widget while Shown still points to it.
    g_signal_connect(widget, "delete-event", G_CALLBACK(gtk_true), nullptr);
}

// Brings GTK in line with shown.View and may be called at any time: margins and size are sent only
// when they differ from the last ones. The order is to bring the window onto an output, choose the
// output, set margins and size, and show or hide last, so that a window is first mapped where it
// belongs.
void LayerShellBackend::Apply(Shown& shown) {
    const WindowView& v = shown.View;
    GtkWindow* window = GTK_WINDOW(shown.Widget);
    const RECT rect = v.Rect;
    const bool show = v.Visible && rect.right > rect.left && rect.bottom > rect.top;
    const bool moving = input_.Moving();
    const std::vector<RECT> outputs = MonitorRects();
    // placing_ stops the recursion: the nested call takes the corrected rectangle as it is and
    // does the rest, so the outer one returns with its outdated `rect`. A window being dragged or
    // hidden is not brought back.
    if (show && !placing_ && !moving) {
        const POINT place = PlaceOnMonitors(rect, outputs);
        if (place.x != rect.left || place.y != rect.top) {
            placing_ = true;
            host_.SetPosition(shown.Handle, place.x, place.y); // comes back here
            placing_ = false;
            return;
        }
    }
    GdkDisplay* display = gdk_display_get_default();
    int output = MonitorIndex(shown.Monitor);
    POINT margins{};
    // A drag keeps the output it has, even when the corner leaves it. With an output starting at x
    // 1920 and the window at 1900, the left margin becomes -20. Only a window with no known output
    // is given one during a drag. The index serves both `outputs` and GDK's monitors, so the two
    // must be in the same order.
    if (output < 0 || !moving) {
        const OutputPlace place = PlaceOnOutput(rect, outputs);
        output = place.Output;
        margins = place.Margins;
    } else {
        const RECT& o = outputs[static_cast<std::size_t>(output)];
        margins = {rect.left - o.left, rect.top - o.top};
    }
    GdkMonitor* monitor = output >= 0 ? gdk_display_get_monitor(display, output) : nullptr;
    if (monitor != shown.Monitor) {
        shown.Monitor = monitor;
        gtk_layer_set_monitor(window, monitor); // maps the surface anew when it is shown
    }
    // Until the first placement, and again after ApplyAll, Placed is false and the margins are
    // sent even if they are equal.
    const bool moved =
        !shown.Placed || margins.x != shown.Margins.x || margins.y != shown.Margins.y;
    shown.Applied = rect;
    if (moved) {
        shown.Margins = margins;
        gtk_layer_set_margin(window, GTK_LAYER_SHELL_EDGE_LEFT, margins.x);
        gtk_layer_set_margin(window, GTK_LAYER_SHELL_EDGE_TOP, margins.y);
        if (shown.Surface) {
            // Comes after both margins are set, since Moved commits the surface. An unmapped
            // window has nothing to commit; Map gives its origin later.
            pointer_->Moved(shown.Surface, POINT{rect.left, rect.top});
        }
    }
    // GTK refuses to resize a window to zero, so an empty rectangle, which stays hidden, still
    // gets 1 by 1.
    const int width = std::max<int>(1, rect.right - rect.left);
    const int height = std::max<int>(1, rect.bottom - rect.top);
    int oldWidth = 0;
    int oldHeight = 0;
    // A new widget's size request is -1 by -1, which equals no real size, so the first call sets
    // it.
    gtk_widget_get_size_request(shown.Widget, &oldWidth, &oldHeight);
    if (oldWidth != width || oldHeight != height) {
        gtk_widget_set_size_request(shown.Widget, width, height);
        gtk_window_resize(window, width, height);
    }
    shown.Placed = true;
    if (show && !gtk_widget_get_visible(shown.Widget)) {
        gtk_widget_show(shown.Widget);
    } else if (!show && gtk_widget_get_visible(shown.Widget)) {
        gtk_widget_hide(shown.Widget);
    }
    gtk_widget_queue_draw(shown.Widget); // a veil or the opacity may have changed
}

void LayerShellBackend::ApplyAll() {
    windows_.ForEach([this](Shown& shown) {
        shown.Monitor = nullptr; // GDK's monitor objects may have gone
        // Makes Apply send the margins again, as equal margins on another output are another place
        // on the screen.
        shown.Placed = false;
        Apply(shown);
    });
}

void LayerShellBackend::WindowCreated(const WindowView& window) {
    Shown& shown = windows_.Add(window.Handle);
    shown.Backend = this;
    shown.Handle = window.Handle;
    shown.View = window;
    // Make creates the widget that Apply works on, and Make needs View for the title and the
    // layer.
    Make(shown);
    Apply(shown);
}

void LayerShellBackend::WindowChanged(const WindowView& window) {
    Shown* shown = windows_.Find(window.Handle);
    if (!shown) {
        return;
    }
    shown->View = window;
    Apply(*shown);
}

void LayerShellBackend::WindowPainted(const WindowView& window, cairo_surface_t* image) {
    Shown* found = windows_.Find(window.Handle);
    if (!found) {
        return;
    }
    Shown& shown = *found;
    shown.View = window;
    // Image takes a reference of its own, so the caller keeps and releases its own separately.
    shown.Image.reset(cairo_surface_reference(image));
    Apply(shown);
}

void LayerShellBackend::WindowDestroyed(HWND window) {
    // Holds the Shown until the function ends, because the widget's handlers may still use it
    // while the widget is destroyed.
    const std::unique_ptr<Shown> shown = windows_.Remove(window);
    if (!shown) {
        return;
    }
    // A press kept from this window cannot serve as a menu's trigger once the window is gone. The
    // comparison needs the widget's GDK window, so it comes before the destruction.
    if (trigger_ && trigger_->any.window == gtk_widget_get_window(shown->Widget)) {
        gdk_event_free(trigger_);
        trigger_ = nullptr;
    }
    gtk_widget_destroy(shown->Widget); // unmaps first: the pointer forgets the surface
}

void LayerShellBackend::WindowHints(HWND window, const std::vector<HintView>& hints) {
    Shown* shown = windows_.Find(window);
    if (!shown) {
        return;
    }
    shown->Hints = hints;
    gtk_widget_set_has_tooltip(shown->Widget, !hints.empty());
    // Asks the tooltip question again at once, so a change of hints shows without waiting for the
    // pointer to move.
    gtk_widget_trigger_tooltip_query(shown->Widget);
}

std::optional<LayerShellBackend::Placement> LayerShellBackend::PlacementOf(HWND window) const {
    const Shown* found = windows_.Find(window);
    // Surface is set only between Map and Unmap, so a window that was shown but has not had its
    // map event yet also gives an empty answer.
    if (!found || !found->Surface) {
        return std::nullopt;
    }
    const Shown& shown = *found;
    return Placement{MonitorIndex(shown.Monitor), shown.Margins,
                     static_cast<int>(gtk_layer_get_layer(GTK_WINDOW(shown.Widget)))};
}

} // namespace nimbora::shell
