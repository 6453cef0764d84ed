#pragma once
// The country of the user's locale, as the settings that depend on it at a first start see
// it: the locale that measurements follow (LC_ALL, else LC_MEASUREMENT, else LANG, the first
// that is set and not empty), read from its name "language_COUNTRY.codeset@modifier".
//
// Threads: any thread; it reads the environment, which veskel never changes.

#include <string>
#include <string_view>

namespace nimbora::shell {

// "en_US.UTF-8" gives "US"; a name without a two-letter country ("C", "POSIX", "ru") gives
// an empty text. Upper case.
std::string CountryOfLocaleName(std::string_view locale);

// The country of the measurement locale, or empty.
std::string MeasurementCountry();

} // namespace nimbora::shell
