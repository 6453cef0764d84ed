#pragma once
// The country of the user's locale, for the choices that follow it at a first start (the
// units, the settings group of a country): the locale that measurements follow (LC_ALL, else
// LC_MEASUREMENT, else LANG, the first that is set and not empty), read from its name
// "language_COUNTRY.codeset@modifier".
//
// Threads: any thread; MeasurementCountry reads the environment, which none of our programs
// changes while it runs.

#include <string>
#include <string_view>

namespace nimbora::text {

// A two-letter country code in upper case ("us" gives "US"); empty for anything else.
std::string CountryCode(std::string_view code);

// "en_US.UTF-8" gives "US"; a name without a two-letter country ("C", "POSIX", "ru",
// "es_419") gives an empty text.
std::string CountryOfLocale(std::string_view locale);

// The country of the measurement locale, or empty.
std::string MeasurementCountry();

} // namespace nimbora::text
