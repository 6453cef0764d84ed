/*
 * Writes bytes to a stream, passing them through EscapeControls only when isatty reports that the
 * stream's descriptor is a terminal.
 */
#include "cli/TerminalText.h"

#include "base/text/ControlText.h"

#include <unistd.h>

namespace nimbora {
void WriteForTerminal(std::FILE* stream, std::string_view bytes) {
    if (isatty(fileno(stream)) != 0) {
        const std::string shown = text::EscapeControls(bytes, text::StrayHighBytes::KeepLetters);
        std::fwrite(shown.data(), 1, shown.size(), stream);
    } else {
        std::fwrite(bytes.data(), 1, bytes.size(), stream);
    }
}

} // namespace nimbora
