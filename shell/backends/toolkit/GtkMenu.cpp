/*
 * Builds a GTK menu from the view's items, opens it and blocks in a nested main loop until it
 * closes. The signal handlers and the host's stop callback share one MenuRun on RunGtkMenu's
 * stack: OnMenuItem stores the chosen id there, and OnMenuDone schedules the end of its loop.
 */
#include "shell/backends/toolkit/GtkMenu.h"

#include "shell/backends/toolkit/GtkText.h"
#include "shell/backends/toolkit/ToolkitTheme.h"
#include "shell/veskelex/PopupMenu.h"

#include <cstdint>
#include <cstdio>
#include <gtk/gtk.h>

namespace nimbora::shell {
namespace {

struct MenuRun {
    GMainLoop* Loop = nullptr;
    UINT_PTR Chosen = 0;
};

// The id travels as a pointer-sized value attached to the item, not as a pointer to anything.
void OnMenuItem(GtkMenuItem* item, gpointer data) {
    static_cast<MenuRun*>(data)->Chosen = static_cast<UINT_PTR>(
        reinterpret_cast<std::uintptr_t>(g_object_get_data(G_OBJECT(item), "id")));
}

void OnMenuDone(GtkMenuShell*, gpointer data) {
    // The chosen item is activated right after the menu closes: end the loop after that.
    g_idle_add(
        [](gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        static_cast<MenuRun*>(data)->Loop);
}

} // namespace

UINT_PTR RunGtkMenu(const MenuView& view, const MenuPlace& place, BackendHost& host) {
    UseDesktopTheme();
    MenuRun run;
    GtkWidget* menu = gtk_menu_new();
    for (const MenuItemView& item : view.Items) {
        GtkWidget* entry = item.Separator
                               ? gtk_separator_menu_item_new()
                               : gtk_menu_item_new_with_mnemonic(MenuCaption(item.Text).c_str());
        // Separators get neither id nor handler, so they cannot set Chosen.
        if (!item.Separator) {
            gtk_widget_set_sensitive(entry, item.Enabled);
            g_object_set_data(G_OBJECT(entry), "id",
                              reinterpret_cast<gpointer>(static_cast<std::uintptr_t>(item.Id)));
            g_signal_connect(entry, "activate", G_CALLBACK(OnMenuItem), &run);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
    }
    gtk_widget_show_all(menu);
    // Must exist before the menu opens, because OnMenuDone reads it from run.
    run.Loop = g_main_loop_new(nullptr, FALSE);
    g_signal_connect(menu, "deactivate", G_CALLBACK(OnMenuDone), &run);
    if (place.Trigger) {
        gtk_menu_popup_at_pointer(GTK_MENU(menu), place.Trigger);
    } else if (place.Anchor) {
        const GdkRectangle at{place.At.x, place.At.y, 1, 1};
        gtk_menu_popup_at_rect(GTK_MENU(menu), place.Anchor, &at, GDK_GRAVITY_NORTH_WEST,
                               GDK_GRAVITY_NORTH_WEST, nullptr);
    }
    // A menu that did not open would never send "deactivate", and the loop would wait without end.
    // With neither Trigger nor Anchor nothing is opened, so that case ends here too.
    if (gtk_widget_get_visible(menu)) {
        host.SetModalEnd([&run] { g_main_loop_quit(run.Loop); });
        g_main_loop_run(run.Loop);
        // The callback refers to the local run, so it is withdrawn before the loop is released and
        // the function returns.
        host.SetModalEnd(nullptr);
    } else {
        std::fprintf(stderr, "veskel: the menu could not be shown\n");
    }
    g_main_loop_unref(run.Loop);
    gtk_widget_destroy(menu);
    // Chosen stays 0 when the menu closes without a choice.
    return IsChoosable(view.Items, run.Chosen) ? run.Chosen : 0;
}

} // namespace nimbora::shell
