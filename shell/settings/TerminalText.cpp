#include "shell/settings/TerminalText.h"

#include "shell/veskelex/TextCodec.h"

#include <cstdio>
#include <glib.h>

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
    return EscapeControls(out); // what is left: C1 controls and bytes that are not UTF-8
}

std::string EscapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto escape = [&](unsigned char byte) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", byte);
        out += hex;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F) {
                escape(byte);
            } else {
                out += static_cast<char>(byte);
            }
            ++i;
            continue;
        }
        const char* end = nullptr;
        const char* start = text.data() + i;
        // One character: a valid UTF-8 sequence stays unless it is a C1 control.
        const gunichar c = g_utf8_get_char_validated(start, static_cast<gssize>(text.size() - i));
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
            escape(byte);
            ++i;
            continue;
        }
        end = g_utf8_next_char(start);
        const auto length = static_cast<std::size_t>(end - start);
        if (c >= 0x80 && c <= 0x9F) {
            for (std::size_t k = 0; k < length; ++k) {
                escape(static_cast<unsigned char>(text[i + k]));
            }
        } else {
            out.append(start, length);
        }
        i += length;
    }
    return out;
}

} // namespace nimbora
