#include "shell/app/SettingsCommand.h"

#include "shell/app/PluginSettings.h"
#include "shell/dialog/SettingsDialog.h"

#include <gtk/gtk.h>

namespace nimbora {

int OpenSettings(const CommandLine& line, std::ostream& out, std::ostream& err) {
    PluginSettings settings;
    if (!OpenPluginSettings(line, settings, err)) {
        return 1;
    }
    if (!gtk_init_check(nullptr, nullptr)) {
        err << "veskel: the settings dialog needs a display, and there is none (DISPLAY is "
            << (g_getenv("DISPLAY") ? "not usable" : "not set")
            << "); veskel config changes the settings without one\n";
        return 1;
    }
    const std::string& path = settings.editor->store().path();
    SettingsDialogOptions options;
    options.focusKey = line.focus.value_or("");
    options.onApplied = [&] { out << "settings saved in " << path << std::endl; };
    options.onClosed = [] { gtk_main_quit(); };
    OpenSettingsDialog(*settings.editor, std::move(options));
    std::string pages;
    for (const SettingRow& row : settings.model->rows()) {
        if (row.kind == skSectionHeading) {
            pages += (pages.empty() ? "" : ", ") + row.caption;
        }
    }
    out << "settings dialog open" << (pages.empty() ? "" : ": " + pages) << std::endl;
    gtk_main();
    return 0;
}

} // namespace nimbora
