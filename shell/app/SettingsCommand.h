#pragma once
// veskel settings [--config-dir DIR] [--focus KEY] PLUGIN: the settings dialog on its own,
// for a plug-in that is not running. OK and Apply write the store (each write is reported on
// `out`); the command ends when the dialog closes. It needs a display: without one it says
// so and points to `veskel config`. Exit status 0, or 1 with a message on `err`. Main thread.

#include "shell/app/CommandLine.h"

#include <ostream>

namespace nimbora::shell {

int OpenSettings(const CommandLine& line, std::ostream& out, std::ostream& err);

} // namespace nimbora::shell
