/*
 * Decodes the text in one pass from left to right, with HexValue giving -1 for a character that is
 * no hexadecimal digit; a bad escape throws, and the output built so far is lost.
 */
#include "forecast/UrlDecode.h"

namespace nimbora {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::string UrlDecode(std::string_view text) {
    // The cut comes before the loop, so an escape interrupted by a byte 0 counts as too short and
    // throws.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c != '%') {
            out += c;
        } else if (i + 1 < text.size() && text[i + 1] == '%') {
            // This case is tested before the length check, so "%%" is accepted even as the last
            // two characters.
            out += '%';
            ++i;
        } else if (i + 2 >= text.size()) {
            throw UrlDecodeError("Error decoding URL style (%XX) encoded string at position " +
                                 std::to_string(i + 1));
        } else {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) {
                throw UrlDecodeError("Invalid URL encoded character (" +
                                     std::string(text.substr(i, 3)) + ") at position " +
                                     std::to_string(i + 1));
            }
            // "%41" gives 4 * 16 + 1 = 65, the letter A; the loop's own step then passes the "%".
            out += static_cast<char>(high * 16 + low);
            i += 2;
        }
    }
    return out;
}

} // namespace nimbora
