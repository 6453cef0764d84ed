/*
 * Decodes code-page bytes to UTF-8 and quotes them in two passes: the escapes with a letter or
 * sign first, then EscapeControls for the rest.
 */
#include "shell/settings/TerminalText.h"

#include "base/text/ControlText.h"
#include "shell/veskelex/TextCodec.h"

namespace nimbora::shell {

std::string ShellText(std::string_view bytes) {
    return DecodeText(bytes, kShellCodePage);
}

std::string Quoted(std::string_view bytes) {
    const std::string text = ShellText(bytes);
    std::string out = "\"";
    // Going byte by byte is enough: in UTF-8 no byte of a multi-byte character equals one of these
    // ASCII cases.
    for (const char c : text) {
        switch (c) {
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '"':
            out += "\\\"";
            break;
        // Doubled, so that a backslash followed by the letter n in the text cannot be taken for an
        // escaped line feed.
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
    out += '"';
    // What is left: the other control characters (tab and line feed are written above).
    return text::EscapeControls(out, text::StrayHighBytes::Escape);
}

} // namespace nimbora::shell
