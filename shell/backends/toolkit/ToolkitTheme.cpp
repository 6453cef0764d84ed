/*
 * Takes a run from the bare theme to the person's, with GTK_THEME as the shared state: while it
 * equals kBareTheme the switch is still due, and once it is unset UseDesktopTheme and
 * KeepBareThemeFrom do nothing.
 */
#include "shell/backends/toolkit/ToolkitTheme.h"

#include <cstring>
#include <gtk/gtk.h>

extern "C" void veskel_bare_theme_register_resource(void);

namespace nimbora::shell {

void RegisterBareTheme() {
    // The static's initialiser runs once, so repeated calls register nothing twice.
    static const bool registered = [] {
        veskel_bare_theme_register_resource(); // glib-compile-resources made it
        return true;
    }();
    (void)registered;
}

void UseDesktopTheme() {
    const char* theme = g_getenv("GTK_THEME");
    if (!theme || std::strcmp(theme, kBareTheme) != 0) {
        return;
    }
    g_unsetenv("GTK_THEME");
    // The settings read the theme's name again on this notification: now the person's.
    if (GtkSettings* settings = gtk_settings_get_default()) {
        g_object_notify(G_OBJECT(settings), "gtk-theme-name");
    }
}

void KeepBareThemeFrom(GAppLaunchContext* context) {
    const char* theme = g_getenv("GTK_THEME");
    if (theme && std::strcmp(theme, kBareTheme) == 0) {
        g_app_launch_context_unsetenv(context, "GTK_THEME");
    }
}

} // namespace nimbora::shell
