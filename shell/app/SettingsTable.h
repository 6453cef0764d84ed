#pragma once
// The plug-in's description and settings table as text, a view of the settings model,
// optionally with the values that the plug-in's store holds.
//
// Threads: the program's main thread (the user-interface thread while a window system
// runs); it reads only the model and values it is given.

#include "shell/settings/SettingsEditor.h"
#include "shell/settings/SettingsModel.h"

#include <ostream>

namespace nimbora::shell {

// Title, description and section.
void PrintPluginHeader(std::ostream& out, const SettingsModel& model);

// One line per row: index, key, kind, caption, and the choices of a list; then what is wrong
// with the table, if anything. With values, each value row shows its stored value (a password
// masked), "(not stored)", or the stored text that does not fit the row.
void PrintSettingsTable(std::ostream& out, const SettingsModel& model,
                        const SettingsEditor* values);

} // namespace nimbora::shell
