/*
 * Builds the string byte by byte without decoding, so a two-byte UTF-8 letter comes out as two
 * escapes.
 */
#include "cli/Json.h"

#include <cstdio>

namespace nimbora {

std::string JsonString(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 2);
    out += '"';
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == '"' || b == '\\') {
            out += '\\';
            out += ch;
        } else if (b >= 0x20 && b < 0x7f) {
            out += ch;
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", b);
            out += esc;
        }
    }
    out += '"';
    return out;
}

} // namespace nimbora
