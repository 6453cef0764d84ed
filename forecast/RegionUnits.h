#pragma once
// Which units people of a country read, and the country of the user's locale: the choice of
// a first start (seeding), of `nimbora-en show` and of a detail page without a unit query.
//
// Threads: any thread. LocaleRegion reads the environment, which no thread of ours changes.

#include "forecast/Units.h"

#include <string>
#include <string_view>

namespace nimbora {

// The units of a country given by its two-letter code (any case): °F, mph and inHg in the
// United States, Liberia and Myanmar; °C, mph and hPa in the United Kingdom; the feed's units
// (°C, m/s, mm Hg) in Russia and the other CIS countries; °C, km/h and hPa elsewhere. No
// country (an empty code, or one that is no country code) keeps the feed's units.
TUnits UnitsForRegion(std::string_view region);

// The country of a locale name "language_COUNTRY.codeset@modifier" ("en_US.UTF-8": "US"),
// upper case; empty for a name without one ("C", "POSIX", "ru").
std::string RegionOfLocale(std::string_view locale);

// The country of the locale that measurements follow: LC_ALL, else LC_MEASUREMENT, else LANG
// (the first that is set and not empty).
std::string LocaleRegion();

} // namespace nimbora
