/*
 * Prints a message on err and returns 1, opening nothing.
 */
#include "shell/dialog/SettingsCommand.h"

namespace nimbora {

int OpenSettings(const CommandLine&, std::ostream& err) {
    err << "veskel: the settings dialog is not built yet\n";
    return 1;
}

} // namespace nimbora
