/*
 * Chooses the character set for printed text and converts the text to it. LocaleOutputCharset asks
 * the system for the locale's codeset, and reads the locale's name from the environment only when
 * no locale can be made; its result is what ForOutput takes as charset. ForOutput walks the text
 * in runs: ASCII is copied, and each run of high bytes is judged as a whole.
 */
#include "cli/OutputText.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <strings.h>

namespace nimbora {
namespace {

// A length of 0 from Utf8Sequence fails the whole run, so one bad sequence sends all its bytes to
// the code page.
bool IsUtf8(std::string_view run) {
    for (std::size_t i = 0; i < run.size();) {
        char32_t c = 0;
        const std::size_t length = text::Utf8Sequence(run, i, c);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

bool NamesUtf8(const char* codeset) {
    return codeset != nullptr &&
           (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "UTF8") == 0);
}

// The character set that the locale's name gives ("en_US.UTF-8@euro" -> "UTF-8"), for a
// locale the system has not generated: the terminal reads what the name says all the same.
bool LocaleNameSaysUtf8() {
    const char* name = nullptr;
    // The first variable that is set and not empty decides, even if it names no codeset: LC_ALL=C
    // hides LANG=en_US.UTF-8.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            name = value;
            break;
        }
    }
    if (name == nullptr) {
        return false;
    }
    const std::string_view text(name);
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    // Without an '@' find gives npos, so the count stays huge and substr clips it to the end of
    // the name.
    const std::string codeset(text.substr(dot + 1, text.find('@', dot) - dot - 1));
    return NamesUtf8(codeset.c_str());
}

void AppendFromPage(std::string& out, std::string_view run, text::CodePage page) {
    for (const char ch : run) {
        const char32_t c = text::CodePoint(page, static_cast<unsigned char>(ch));
        text::AppendUtf8(out, c == 0 ? char32_t{0xFFFD} : c);
    }
}

} // namespace

TOutputCharset LocaleOutputCharset() {
    // A locale of its own: the program's global one stays "C".
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) {
        return LocaleNameSaysUtf8() ? TOutputCharset::Utf8 : TOutputCharset::AsBuilt;
    }
    const bool utf8 = NamesUtf8(::nl_langinfo_l(CODESET, locale));
    ::freelocale(locale);
    return utf8 ? TOutputCharset::Utf8 : TOutputCharset::AsBuilt;
}

std::string ForOutput(std::string_view text, text::CodePage page, TOutputCharset charset) {
    if (charset == TOutputCharset::AsBuilt) {
        return std::string(text);
    }
    std::string out;
    // A first guess only: the string grows when many page bytes become two or three bytes.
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
