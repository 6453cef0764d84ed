/*
 * Derives a two-letter country code from the locale name found in the environment.
 */
#include "shell/app/LocaleRegion.h"

#include <cstdlib>

namespace nimbora::shell {

std::string CountryOfLocaleName(std::string_view locale) {
    // Without a "." or "@", find_first_of gives npos and the whole name stays; "de_DE@euro"
    // becomes "de_DE".
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    const std::size_t underscore = name.find('_');
    if (underscore == std::string_view::npos || name.size() - underscore - 1 != 2) {
        return {};
    }
    std::string country(name.substr(underscore + 1));
    for (char& c : country) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c < 'A' || c > 'Z') {
            return {};
        }
    }
    return country;
}

std::string MeasurementCountry() {
    for (const char* variable : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first variable with text decides, even when it names no country: LC_ALL=C gives an
        // empty result although LANG is de_DE.
        if (value != nullptr && *value != '\0') {
            return CountryOfLocaleName(value);
        }
    }
    return {};
}

} // namespace nimbora::shell
