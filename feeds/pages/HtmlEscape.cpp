/*
 * Walks the text once, copying valid multi-byte UTF-8 sequences whole, writing the HTML special
 * characters as entities and replacing bytes that cannot stand in a page.
 */
#include "feeds/pages/HtmlEscape.h"

#include "lang/AnsiText.h"

namespace nimbora::feeds {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

} // namespace

std::string EscapeHtml(std::string_view text) {
    std::string out;
    // An eighth of extra room is only a guess at the growth from entities; the string still grows
    // if it needs more.
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            char32_t code = 0;
            const std::size_t length = ansi::Utf8Sequence(text, i, code);
            // Only one byte is skipped, so a valid sequence right after a bad byte is still found:
            // 'a', 0xFF, 'b' gives 'a', U+FFFD, 'b'.
            if (length == 0) {
                out += kReplacement;
                ++i;
            } else {
                out.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            // Carriage return is among the replaced characters, so a CR LF pair becomes U+FFFD and
            // a line feed.
            if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) {
                out += kReplacement;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    return out;
}

} // namespace nimbora::feeds
