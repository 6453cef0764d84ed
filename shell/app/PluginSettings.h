#pragma once
// What the commands that edit a plug-in's settings without running it start from: the
// plug-in file loaded for its GetPluginInfo alone, the settings model built from it, and its
// store, the same key file that `veskel run` hands the plug-in. Main thread.

#include "shell/app/CommandLine.h"
#include "shell/settings/SettingsEditor.h"
#include "shell/settings/SettingsModel.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace nimbora::shell {

struct PluginSettings {
    std::optional<SettingsModel> Model;
    std::unique_ptr<SettingsEditor> Editor; // on the model, its values loaded
};

// Loads the plug-in, builds its model and reads its store; the plug-in is unloaded again (the
// model keeps copies of its texts). False, with a message on `err`, when one of them fails.
bool OpenPluginSettings(const CommandLine& line, PluginSettings& into, std::ostream& err);

// The store's key file for a plug-in: MODULE.ini in the run's configuration folder.
std::string StorePathFor(const CommandLine& line);

} // namespace nimbora::shell
