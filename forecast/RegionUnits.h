#pragma once
// Which units people of a country read: the choice of a first start (seeding), of
// `nimbora-en show` and of a detail page without a unit query. The country of the user's
// locale is base/text/LocaleCountry.h's.
//
// Threads: any thread.

#include "forecast/Units.h"

#include <string>
#include <string_view>

namespace nimbora {

// The units of a country given by its two-letter code (any case): °F, mph and inHg in the
// United States, Liberia and Myanmar; °C, mph and hPa in the United Kingdom; the feed's units
// (°C, m/s, mm Hg) in Russia and the other CIS countries; °C, km/h and hPa elsewhere. No
// country (an empty code, or one that is no country code) keeps the feed's units.
TUnits UnitsForRegion(std::string_view region);

} // namespace nimbora
