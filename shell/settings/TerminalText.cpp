#include "shell/settings/TerminalText.h"

#include "shell/veskelex/TextCodec.h"

#include <cstdio>

namespace nimbora {

std::string ShellText(std::string_view bytes) {
    return DecodeText(bytes, kShellCodePage);
}

std::string Quoted(std::string_view bytes) {
    const std::string text = ShellText(bytes);
    std::string out = "\"";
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
        case '\\':
            out += "\\\\";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
                out += hex;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

} // namespace nimbora
