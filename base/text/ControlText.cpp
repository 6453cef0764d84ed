/*
 * Walks the text one UTF-8 sequence at a time and either copies the whole sequence or spells out
 * each of its bytes, so a multi-byte letter is never split.
 */
#include "base/text/ControlText.h"

#include "base/text/CodePages.h"
#include "base/text/Hex.h"

namespace nimbora::text {

std::string EscapeControls(std::string_view bytes, StrayHighBytes stray) {
    std::string out;
    out.reserve(bytes.size());
    const auto escape = [&](unsigned char byte) {
        out += "\\x";
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 0x0F];
    };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        char32_t c = 0;
        const std::size_t length = Utf8Sequence(bytes, i, c);
        if (length == 0) {
            // ASCII bytes decode as sequences of one, so a stray byte is at least 0x80; a lone
            // 0xE9 stays under KeepLetters.
            if (byte <= 0x9F || stray == StrayHighBytes::Escape) {
                escape(byte);
            } else {
                out += static_cast<char>(byte);
            }
            ++i;
            continue;
        }
        const bool control = (c < 0x20 && c != '\t' && c != '\n') || (c >= 0x7F && c <= 0x9F);
        for (std::size_t k = 0; k < length; ++k) {
            if (control) {
                // U+009B comes in as the bytes C2 9B and goes out as \xC2\x9B.
                escape(static_cast<unsigned char>(bytes[i + k]));
            } else {
                out += bytes[i + k];
            }
        }
        i += length;
    }
    return out;
}

} // namespace nimbora::text
