/*
 * Opens the plug-in's settings, loads the dialog module through its entry function and runs a GLib
 * main loop until the dialog's close callback quits it. The settings are declared before the
 * dialog, so the editor the dialog was handed outlives it. Each failure before the loop returns 1
 * with a message on `err`.
 */
#include "shell/app/SettingsCommand.h"

#include "shell/app/ModuleLoader.h"
#include "shell/app/PluginSettings.h"
#include "shell/app/SeedStore.h"
#include "shell/app/ToolkitEnvironment.h"
#include "shell/app/TownChooserSetup.h"
#include "shell/dialog/DialogModule.h"

#include <glib.h>
#include <memory>

namespace nimbora::shell {

int OpenSettings(const CommandLine& line, std::ostream& out, std::ostream& err) {
    ToolkitEnvironment toolkit(ToolkitUse::Dialog); // before any thread
    PluginSettings settings;
    if (!OpenPluginSettings(line, settings, err)) {
        return 1;
    }
    const base::Result<void*> found = OpenModuleEntry(kDialogModule, kDialogEntry);
    if (!found) {
        err << "veskel: " << found.Error() << "\n";
        return 1;
    }
    auto entry = reinterpret_cast<DialogEntry>(found.Value());
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    const std::string& path = settings.Editor->Store().Path();
    // Carries data both ways: the entry reads the editor, options and callbacks from it, and
    // `Error` is read back below when no dialog comes.
    DialogOpening opening;
    opening.Editor = settings.Editor.get();
    opening.OpenDisplay = true;
    opening.Options.FocusKey = line.Focus.value_or("");
    opening.Options.Towns =
        TownChooserOf(DefaultsPathFor(line.Plugin), path, settings.Model->Section());
    opening.Options.OnApplied = [&] { out << "settings saved in " << path << std::endl; };
    opening.Options.OnClosed = [loop] { g_main_loop_quit(loop); };
    std::unique_ptr<SettingsDialogWindow> dialog(entry(&opening));
    // Runs before the result is looked at, so the variables set for the toolkit's start are taken
    // back on failure too.
    toolkit.Started();
    if (!dialog) {
        g_main_loop_unref(loop);
        err << "veskel: " << opening.Error << "; veskel config changes the settings without one\n";
        return 1;
    }
    std::string pages;
    std::string pageList;
    // The bars on both sides make only whole captions match: with "Fonts|Colours" listed, "Font"
    // is sought as "|Font|", is not found and is still added.
    for (const SettingRow& row : settings.Model->Rows()) {
        // A heading that repeats a page's caption adds to that page, as the dialog shows it.
        if (row.Kind == skSectionHeading &&
            ("|" + pageList + "|").find("|" + row.Caption + "|") == std::string::npos) {
            pages += (pages.empty() ? "" : ", ") + row.Caption;
            pageList += (pageList.empty() ? "" : "|") + row.Caption;
        }
    }
    out << "settings dialog open" << (pages.empty() ? "" : ": " + pages) << std::endl;
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
}

} // namespace nimbora::shell
