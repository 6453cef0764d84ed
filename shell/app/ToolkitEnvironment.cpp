#include "shell/app/ToolkitEnvironment.h"

#include "shell/backends/toolkit/ToolkitTheme.h"

#include <cstring>
#include <glib.h>

namespace nimbora {

void PrepareToolkitEnvironment(ToolkitUse use) {
    const char* accessibility = g_getenv("GNOME_ACCESSIBILITY");
    const char* modules = g_getenv("GTK_MODULES");
    const bool asked = (accessibility && std::strcmp(accessibility, "1") == 0) ||
                       (modules && std::strstr(modules, "atk-bridge"));
    if (!asked) {
        g_setenv("NO_AT_BRIDGE", "1", FALSE); // never overrides the person's own value
    }
    g_setenv("GDK_GL", "disable", FALSE);
    if (use == ToolkitUse::Windows) {
        g_setenv("GTK_THEME", kBareTheme, FALSE);
    }
}

} // namespace nimbora
