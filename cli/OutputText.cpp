#include "cli/OutputText.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>

namespace nimbora {
namespace {

bool IsUtf8(std::string_view run) {
    for (std::size_t i = 0; i < run.size();) {
        char32_t c = 0;
        const std::size_t length = ansi::Utf8Sequence(run, i, c);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

void AppendFromPage(std::string& out, std::string_view run, ansi::CodePage page) {
    for (const char ch : run) {
        const char32_t c = ansi::CodePoint(page, static_cast<unsigned char>(ch));
        ansi::AppendUtf8(out, c == 0 ? char32_t{0xFFFD} : c);
    }
}

} // namespace

TOutputCharset LocaleOutputCharset() {
    // A locale of its own: the program's global one stays "C".
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) {
        return TOutputCharset::AsBuilt; // a locale the system lacks: as the C locale
    }
    const char* codeset = ::nl_langinfo_l(CODESET, locale);
    const bool utf8 = codeset != nullptr &&
                      (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "UTF8") == 0);
    ::freelocale(locale);
    return utf8 ? TOutputCharset::Utf8 : TOutputCharset::AsBuilt;
}

std::string ForOutput(std::string_view text, ansi::CodePage page, TOutputCharset charset) {
    if (charset == TOutputCharset::AsBuilt) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            out += text[i++];
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) {
            ++end;
        }
        const std::string_view run = text.substr(i, end - i);
        if (IsUtf8(run)) {
            out += run;
        } else {
            AppendFromPage(out, run, page);
        }
        i = end;
    }
    return out;
}

} // namespace nimbora
