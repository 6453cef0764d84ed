// The popups module's entry and its popups (PopupModule.h): GTK started on first use, the
// shared GTK menu and message box, and a plain tooltip window styled as the theme's tooltips.

#include "shell/backends/toolkit/GtkMenu.h"
#include "shell/backends/toolkit/GtkMessageBox.h"
#include "shell/backends/toolkit/GtkText.h"
#include "shell/backends/toolkit/PopupModule.h"
#include "shell/backends/toolkit/ToolkitTheme.h"

#include <gtk/gtk.h>

namespace nimbora::shell {
namespace {

// How far from the pointer the tooltip stands, as GTK's own tooltips do.
constexpr int kTooltipOffset = 16;

// A popup window whose style node is the theme's "tooltip", so that it looks as the
// desktop's tooltips do.
struct VeskelTooltip {
    GtkWindow Parent;
};
struct VeskelTooltipClass {
    GtkWindowClass Parent;
};
G_DEFINE_TYPE(VeskelTooltip, veskel_tooltip, GTK_TYPE_WINDOW)
void veskel_tooltip_class_init(VeskelTooltipClass* type) {
    gtk_widget_class_set_css_name(GTK_WIDGET_CLASS(type), "tooltip");
}
void veskel_tooltip_init(VeskelTooltip*) {}

class GtkPopups final : public Popups {
public:
    ~GtkPopups() override {
        if (tooltip_) {
            gtk_widget_destroy(tooltip_);
        }
    }

    UINT_PTR TrackMenu(const MenuView& view, BackendHost& host) override {
        HideTooltip();
        // The press was on a window of another connection: GTK is given one of its own at
        // the menu's point, on the root window, so that it grabs the pointer and the
        // keyboard with it as it does for a press it saw.
        GdkDisplay* display = gdk_display_get_default();
        GdkSeat* seat = gdk_display_get_default_seat(display);
        GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
        press->button.window = GDK_WINDOW(g_object_ref(gdk_get_default_root_window()));
        press->button.send_event = TRUE;
        press->button.time = GDK_CURRENT_TIME;
        press->button.x = press->button.x_root = view.At.x;
        press->button.y = press->button.y_root = view.At.y;
        press->button.button = 3;
        if (GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr) {
            gdk_event_set_device(press, pointer);
        }
        MenuPlace place;
        place.Trigger = press;
        const UINT_PTR chosen = RunGtkMenu(view, place, host);
        gdk_event_free(press);
        return chosen;
    }

    int MessageBox(const std::string& text, const std::string& caption, UINT type) override {
        HideTooltip();
        return RunGtkMessageBox(text, caption, type);
    }

    void ShowTooltip(const std::string& text, POINT at) override {
        if (!tooltip_) {
            tooltip_ = GTK_WIDGET(
                g_object_new(veskel_tooltip_get_type(), "type", GTK_WINDOW_POPUP, nullptr));
            gtk_window_set_type_hint(GTK_WINDOW(tooltip_), GDK_WINDOW_TYPE_HINT_TOOLTIP);
            gtk_window_set_resizable(GTK_WINDOW(tooltip_), FALSE);
            gtk_style_context_add_class(gtk_widget_get_style_context(tooltip_),
                                        GTK_STYLE_CLASS_BACKGROUND);
            GdkScreen* screen = gtk_widget_get_screen(tooltip_);
            if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen);
                rgba && gdk_screen_is_composited(screen)) {
                gtk_widget_set_visual(tooltip_, rgba); // the theme's rounded corners
                gtk_widget_set_app_paintable(tooltip_, TRUE);
            }
            label_ = gtk_label_new(nullptr);
            gtk_label_set_max_width_chars(GTK_LABEL(label_), 70);
            gtk_label_set_line_wrap(GTK_LABEL(label_), TRUE);
            gtk_container_add(GTK_CONTAINER(tooltip_), label_);
            gtk_widget_show(label_);
        }
        gtk_label_set_text(GTK_LABEL(label_), ReadableText(text).c_str());
        gtk_window_resize(GTK_WINDOW(tooltip_), 1, 1); // shrinks to a shorter text
        gtk_window_move(GTK_WINDOW(tooltip_), at.x + kTooltipOffset / 2, at.y + kTooltipOffset);
        gtk_widget_show(tooltip_);
        gdk_display_flush(gdk_display_get_default());
    }

    void HideTooltip() override {
        if (tooltip_ && gtk_widget_get_visible(tooltip_)) {
            gtk_widget_hide(tooltip_);
            gdk_display_flush(gdk_display_get_default());
        }
    }

private:
    GtkWidget* tooltip_ = nullptr;
    GtkWidget* label_ = nullptr;
};

} // namespace
} // namespace nimbora::shell

extern "C" __attribute__((visibility("default"))) nimbora::shell::Popups*
VeskelOpenPopups(nimbora::shell::PopupOpening* opening) {
    using namespace nimbora::shell;
    if (opening->Version != kPopupModuleVersion) {
        opening->Error = "the popups module is from another build of veskel";
        return nullptr;
    }
    RegisterBareTheme();
    // The windows are on X11 (XWayland on Wayland): the popups go on the same display.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr) || !gdk_display_get_default()) {
        const char* display = g_getenv("DISPLAY");
        opening->Error = display && *display
                             ? std::string("the toolkit cannot open the display ") + display
                             : "the toolkit finds no display (DISPLAY is not set)";
        return nullptr;
    }
    UseDesktopTheme(); // only themed things come from here: the person's theme at once
    return new GtkPopups;
}
