/*
 * Rewrites texts in single passes over decoded UTF-8. MenuCaption runs on ReadableText's result,
 * so it meets line breaks only as newlines.
 */
#include "shell/backends/toolkit/GtkText.h"

#include "shell/veskelex/TextCodec.h"

namespace nimbora::shell {

std::string ReadableText(const std::string& bytes) {
    const std::string text = DecodeText(bytes, kShellCodePage);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // The line feed of a CR LF pair is skipped, so the pair gives one newline.
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string MenuCaption(const std::string& bytes) {
    const std::string text = ReadableText(bytes);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_') {
            out += "__";
        } else if (text[i] == '&' && i + 1 < text.size()) {
            // "R&D_1 && 2" becomes "R_D__1 & 2"; an "&" that ends the text has nothing to mark and
            // is copied.
            out += text[i + 1] == '&' ? "&" : "_";
            if (text[i + 1] == '&') {
                ++i;
            }
        } else if (text[i] == '\n' || text[i] == '\t') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace nimbora::shell
