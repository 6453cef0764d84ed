/*
 * Loads a plug-in's library, builds a settings model from what its GetPluginInfo export returns,
 * and prints the header and the table. Each step needs the one before it, and a failure ends with
 * one message on `err` and status 1. The text is gathered first and written at the end, so these
 * failures leave `out` untouched.
 */
#include "shell/app/DescribeCommand.h"

#include "base/text/ControlText.h"
#include "shell/app/PluginLibrary.h"
#include "shell/app/SettingsTable.h"
#include "shell/settings/TerminalText.h"

#include <sstream>
#include <unistd.h>

namespace nimbora::shell {

int Describe(const std::string& plugin, std::ostream& out, std::ostream& err) {
    // Declared first and so destroyed last: the function called below lives in this library.
    PluginLibrary library;
    if (const base::Result<void> opened = library.Open(plugin); !opened) {
        err << "veskel: cannot load " << plugin << ": " << opened.Error() << "\n";
        return 1;
    }
    const TGetPluginInfo getPluginInfo = library.GetPluginInfo();
    if (!getPluginInfo) {
        err << "veskel: " << plugin << " is not a Veskel plug-in: it does not export "
            << "GetPluginInfo\n";
        return 1;
    }
    const base::Result<SettingsModel> built = SettingsModel::Build(getPluginInfo());
    if (!built) {
        err << "veskel: " << plugin << ": " << built.Error() << "\n";
        return 1;
    }
    const SettingsModel* model = &built.Value();
    // The plug-in's texts reach a terminal with their control characters escaped.
    std::ostringstream text;
    PrintPluginHeader(text, *model);
    PrintSettingsTable(text, *model, nullptr);
    out << (isatty(STDOUT_FILENO) != 0
                ? text::EscapeControls(text.str(), text::StrayHighBytes::Escape)
                : text.str());
    return 0;
}

} // namespace nimbora::shell
