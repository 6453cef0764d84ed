#include "shell/app/PluginSettings.h"

#include "shell/app/PluginLibrary.h"
#include "shell/app/RunCommand.h"

namespace nimbora::shell {

std::string StorePathFor(const CommandLine& line) {
    return ConfigFolder(line) + "/" + ModuleNameOf(line.plugin) + ".ini";
}

bool OpenPluginSettings(const CommandLine& line, PluginSettings& into, std::ostream& err) {
    PluginLibrary library;
    if (const base::Result<void> opened = library.Open(line.plugin); !opened) {
        err << "veskel: cannot load " << line.plugin << ": " << opened.Error() << "\n";
        return false;
    }
    const TGetPluginInfo getPluginInfo = library.GetPluginInfo();
    if (!getPluginInfo) {
        err << "veskel: " << line.plugin << " is not a Veskel plug-in: it does not export "
            << "GetPluginInfo\n";
        return false;
    }
    base::Result<SettingsModel> built = SettingsModel::Build(getPluginInfo());
    if (!built) {
        err << "veskel: " << line.plugin << ": " << built.Error() << "\n";
        return false;
    }
    into.model = std::move(built).Value();
    into.editor = std::make_unique<SettingsEditor>(
        *into.model, SettingsStore(StorePathFor(line), into.model->Section()));
    if (const base::Result<void> loaded = into.editor->Load(); !loaded) {
        err << "veskel: " << loaded.Error() << "\n";
        return false;
    }
    return true;
}

} // namespace nimbora::shell
