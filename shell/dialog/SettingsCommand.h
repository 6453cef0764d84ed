#pragma once
// veskel settings PLUGIN: the settings dialog on its own, for a plug-in that is not running.
// OK and Apply write the store; the command ends when the dialog closes. Needs a display.
// Exit status 0, or 1 with a message on `err`. Main thread.

#include "shell/app/CommandLine.h"

#include <ostream>

namespace nimbora {

int OpenSettings(const CommandLine& line, std::ostream& err);

} // namespace nimbora
