/*
 * Loads a plug-in just long enough to build its settings model, then pairs that model with an
 * editor on the plug-in's key file. Each step depends on the one before, and the first failure is
 * written to `err` and ends the work.
 */
#include "shell/app/PluginSettings.h"

#include "shell/app/PluginLibrary.h"
#include "shell/app/RunCommand.h"

namespace nimbora::shell {

std::string StorePathFor(const CommandLine& line) {
    // The same path that Run composes, so edits made here reach the file a run opens.
    return ConfigFolder(line) + "/" + ModuleNameOf(line.Plugin) + ".ini";
}

bool OpenPluginSettings(const CommandLine& line, PluginSettings& into, std::ostream& err) {
    PluginLibrary library;
    if (const base::Result<void> opened = library.Open(line.Plugin); !opened) {
        err << "veskel: cannot load " << line.Plugin << ": " << opened.Error() << "\n";
        return false;
    }
    const TGetPluginInfo getPluginInfo = library.GetPluginInfo();
    if (!getPluginInfo) {
        err << "veskel: " << line.Plugin << " is not a Veskel plug-in: it does not export "
            << "GetPluginInfo\n";
        return false;
    }
    base::Result<SettingsModel> built = SettingsModel::Build(getPluginInfo());
    if (!built) {
        err << "veskel: " << line.Plugin << ": " << built.Error() << "\n";
        return false;
    }
    // Moved into `into` first: the editor is given that object, not a local.
    into.Model = std::move(built).Value();
    into.Editor = std::make_unique<SettingsEditor>(
        *into.Model, SettingsStore(StorePathFor(line), into.Model->Section()));
    if (const base::Result<void> loaded = into.Editor->Load(); !loaded) {
        err << "veskel: " << loaded.Error() << "\n";
        return false;
    }
    return true;
}

} // namespace nimbora::shell
