/*
 * Both escapers take their entities from one table and differ in the rest. The attribute form
 * works byte by byte without decoding, so it suits any single-byte code page. The HTML form
 * decodes bytes from 0x80 up and replaces what does not decode.
 */
#include "base/text/MarkupText.h"

#include "base/text/CodePages.h"

namespace nimbora::text {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The entity of a character that markup reserves, or nothing.
std::string_view Entity(char c, bool apostrophe) {
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\'':
        // Empty means "no entity", so EscapeXmlAttribute leaves apostrophes as they are, and its
        // result belongs between double quotes.
        return apostrophe ? "&#39;" : std::string_view();
    default:
        return {};
    }
}

} // namespace

std::string EscapeXmlAttribute(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (const std::string_view entity = Entity(c, false); !entity.empty()) {
            out += entity;
        } else {
            // Without the cast, a signed char from 0x80 up would be negative, and letters of the
            // code page would turn into blanks.
            out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return out;
}

std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            char32_t code = 0;
            const std::size_t length = Utf8Sequence(text, i, code);
            if (length == 0) {
                out += kReplacement;
                // Only one byte is passed over, so a good character after a broken lead byte
                // survives: C3 41 gives U+FFFD and then "A".
                ++i;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        if (const std::string_view entity = Entity(text[i], true); !entity.empty()) {
            out += entity;
        } else if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
            out += kReplacement;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    return out;
}

} // namespace nimbora::text
