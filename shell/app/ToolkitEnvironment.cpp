/*
 * Sets environment variables for the toolkit and remembers which ones it set, so that the person's
 * own values are never overwritten or removed. Names that matter only at the start go into a list
 * that Started unsets and empties; GTK_THEME is kept as a flag and stays set after Started.
 */
#include "shell/app/ToolkitEnvironment.h"

#include "shell/backends/toolkit/ToolkitTheme.h"

#include <cstring>
#include <glib.h>

namespace nimbora::shell {
namespace {

// Sets the variable when the person has not; true when it was set here.
bool SetUnlessSet(const char* name, const char* value) {
    // A variable set to an empty text counts as set and is left alone.
    if (g_getenv(name)) {
        return false;
    }
    g_setenv(name, value, TRUE);
    return true;
}

} // namespace

ToolkitEnvironment::ToolkitEnvironment(ToolkitUse use) {
    const char* accessibility = g_getenv("GNOME_ACCESSIBILITY");
    const char* modules = g_getenv("GTK_MODULES");
    // GTK_MODULES is a list, so the name is sought anywhere in it; GNOME_ACCESSIBILITY must be
    // exactly "1".
    const bool asked = (accessibility && std::strcmp(accessibility, "1") == 0) ||
                       (modules && std::strstr(modules, "atk-bridge"));
    if (!asked && SetUnlessSet("NO_AT_BRIDGE", "1")) {
        startOnly_.push_back("NO_AT_BRIDGE");
    }
    if (SetUnlessSet("GDK_GL", "disable")) {
        startOnly_.push_back("GDK_GL");
    }
    if (use == ToolkitUse::Windows) {
        themeSetHere_ = SetUnlessSet("GTK_THEME", kBareTheme);
    }
}

std::vector<std::string> ToolkitEnvironment::SetHere() const {
    std::vector<std::string> names(startOnly_.begin(), startOnly_.end());
    if (themeSetHere_) {
        names.emplace_back("GTK_THEME");
    }
    return names;
}

void ToolkitEnvironment::Started() {
    for (const char* name : startOnly_) {
        g_unsetenv(name);
    }
    startOnly_.clear();
}

} // namespace nimbora::shell
