/*
 * Percent-encodes bytes and reads them back, with no regard to their character set. The decoder
 * takes more than the encoder writes: a plus is always a blank, and a doubled percent sign stands
 * for one. It throws UrlDecodeError on a malformed escape, so a caller gets no partial result.
 */
#include "base/text/UrlText.h"

#include "base/text/Hex.h"

namespace nimbora::text {

std::string UrlEncode(std::string_view bytes, Blank blank, std::string_view alsoKeep) {
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        // A zero byte is written as %00 even if alsoKeep holds one. This test comes before the
        // blank's, so a blank listed in alsoKeep stays a blank.
        if (unreserved || (c != 0 && alsoKeep.find(ch) != std::string_view::npos)) {
            out += ch;
        } else if (c == ' ' && blank == Blank::Plus) {
            out += '+';
        } else {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 0x0F];
        }
    }
    return out;
}

std::string UrlDecode(std::string_view text) {
    // A literal zero byte ends the text, and a bad escape behind it raises no error; an escaped
    // %00 still puts a zero into the result.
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
            // Checked before the length, so a pair at the very end is accepted: "50%%" gives
            // "50%".
            out += '%';
            ++i;
        } else if (i + 2 >= text.size()) {
            // Positions count from one: "ab%4" fails at position 3.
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
            out += static_cast<char>(high * 16 + low);
            // Together with the loop's own step this passes all three characters of the escape.
            i += 2;
        }
    }
    return out;
}

} // namespace nimbora::text
