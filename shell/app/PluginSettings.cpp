#include "shell/app/PluginSettings.h"

#include "shell/app/PluginLibrary.h"
#include "shell/app/RunCommand.h"

namespace nimbora::shell {

std::string StorePathFor(const CommandLine& line) {
    return ConfigFolder(line) + "/" + ModuleNameOf(line.Plugin) + ".ini";
}

bool OpenPluginSettings(const CommandLine& line, PluginSettings& into, std::ostream& err) {
    PluginLibrary library;
    std::string error;
    if (!library.Open(line.Plugin, error)) {
        err << "veskel: cannot load " << line.Plugin << ": " << error << "\n";
        return false;
    }
    const TGetPluginInfo getPluginInfo = library.GetPluginInfo();
    if (!getPluginInfo) {
        err << "veskel: " << line.Plugin << " is not a Veskel plug-in: it does not export "
            << "GetPluginInfo\n";
        return false;
    }
    into.Model = SettingsModel::Build(getPluginInfo(), error);
    if (!into.Model) {
        err << "veskel: " << line.Plugin << ": " << error << "\n";
        return false;
    }
    into.Editor = std::make_unique<SettingsEditor>(
        *into.Model, SettingsStore(StorePathFor(line), into.Model->Section()));
    if (!into.Editor->Load(error)) {
        err << "veskel: " << error << "\n";
        return false;
    }
    return true;
}

} // namespace nimbora::shell
