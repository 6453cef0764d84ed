/*
 * Cuts a locale name down to what follows its first underscore and accepts only two ASCII letters
 * there.
 */
#include "base/text/LocaleCountry.h"

#include <cstdlib>

namespace nimbora::text {
namespace {

// Plain range tests do not depend on the C locale, and a negative char fails them.
bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

std::string CountryCode(std::string_view code) {
    if (code.size() != 2 || !IsAsciiLetter(code[0]) || !IsAsciiLetter(code[1])) {
        return {};
    }
    std::string upper(code);
    for (char& c : upper) {
        c = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
    }
    return upper;
}

std::string CountryOfLocale(std::string_view locale) {
    // Without a dot or at sign the whole name is kept; "sr_RS@latin" becomes "sr_RS".
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    const std::size_t underscore = name.find('_');
    return underscore == std::string_view::npos ? std::string()
                                                : CountryCode(name.substr(underscore + 1));
}

std::string MeasurementCountry() {
    for (const char* variable : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first non-empty variable decides even when it names no country: LC_ALL=C gives an
        // empty text although LANG is de_DE.
        if (value != nullptr && *value != '\0') {
            return CountryOfLocale(value);
        }
    }
    return {};
}

} // namespace nimbora::text
