#include "shell/app/PluginSettings.h"

#include "shell/app/PluginLibrary.h"
#include "shell/app/RunCommand.h"

namespace nimbora::shell {

std::string StorePathFor(const CommandLine& line) {
    return ConfigFolder(line) + "/" + ModuleNameOf(line.plugin) + ".ini";
}

bool OpenPluginSettings(const CommandLine& line, PluginSettings& into, std::ostream& err) {
    PluginLibrary library;
    std::string error;
    if (!library.Open(line.plugin, error)) {
        err << "veskel: cannot load " << line.plugin << ": " << error << "\n";
        return false;
    }
    const TGetPluginInfo getPluginInfo = library.GetPluginInfo();
    if (!getPluginInfo) {
        err << "veskel: " << line.plugin << " is not a Veskel plug-in: it does not export "
            << "GetPluginInfo\n";
        return false;
    }
    into.model = SettingsModel::Build(getPluginInfo(), error);
    if (!into.model) {
        err << "veskel: " << line.plugin << ": " << error << "\n";
        return false;
    }
    into.editor = std::make_unique<SettingsEditor>(
        *into.model, SettingsStore(StorePathFor(line), into.model->Section()));
    if (!into.editor->Load(error)) {
        err << "veskel: " << error << "\n";
        return false;
    }
    return true;
}

} // namespace nimbora::shell
