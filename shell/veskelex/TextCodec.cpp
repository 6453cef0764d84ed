/*
 * Turns single-byte text into UTF-8 for drawing and UTF-8 back into code-page bytes, with the page
 * picked from a font's charset number.
 */
#include "shell/veskelex/TextCodec.h"

namespace nimbora::shell {

CodePage CodePageForCharSet(int charSet) {
    switch (charSet) {
    case 204:
        return CodePage::Windows1251;
    case 0:
        return CodePage::Windows1252;
    default:
        return kShellCodePage;
    }
}

std::string DecodeText(std::string_view bytes, CodePage page) {
    std::string out;
    out.reserve(bytes.size() * 2);
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            out += bytes[i++];
            continue;
        }
        std::size_t end = i;
        while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80) {
            ++end;
        }
        const std::string_view run = bytes.substr(i, end - i);
        // In Windows-1252 the run holding the lone byte E9 is not valid UTF-8, so it is looked up
        // in the page and becomes U+00E9.
        if (text::IsUtf8(run)) {
            out += run;
        } else {
            for (const char c : run) {
                const char32_t code = text::CodePoint(page, static_cast<unsigned char>(c));
                // A zero code can only mean an undefined byte here, since a NUL is below 0x80 and
                // was copied as ASCII.
                text::AppendUtf8(out, code == 0 ? char32_t{0xFFFD} : code);
            }
        }
        i = end;
    }
    return out;
}

std::optional<std::string> EncodeToCodePage(std::string_view utf8, CodePage page) {
    return text::ToPage(page, utf8);
}

} // namespace nimbora::shell
