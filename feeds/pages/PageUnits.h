#pragma once
// The units of a detail page. The service does not see the plug-in's store, so the widget's
// detail commands name the window's units in the address ("?units=f,mph,inhg"); a page
// reached without them (a bookmark, a link from elsewhere) takes those of the country of the
// browser's most wanted language, as a widget's first start takes those of its locale. The
// feed's values (°C, m/s, hPa) are converted for the page. Pure functions: any thread.

#include "feeds/model/HourlyForecast.h"
#include "forecast/Units.h"

#include <optional>
#include <string>
#include <string_view>

namespace nimbora::feeds {

// The units of a request: its query's "units" parameter when that names units, else the
// country of Accept-Language, else the feed's. A query that is long or nonsense counts as
// none; nothing of it is ever written into a page.
TUnits UnitsOfPageRequest(std::string_view query, std::string_view acceptLanguage);

// The country of the most wanted language of an Accept-Language header ("en-US;q=0.9":
// "US"), upper case; empty when that language names none.
std::string RegionOfAcceptLanguage(std::string_view header);

// The forecast with its temperatures and wind speeds in the units; pressures stay in hPa
// (PressureText writes them).
HourlyForecast ForecastInUnits(const HourlyForecast& forecast, const TUnits& units);

// A sea-level pressure in hPa as the unit writes it: whole mm Hg or hPa, inHg with two
// decimals (with the language's decimal mark left to the caller: a point here).
std::string PressureInUnit(double hpa, PressureUnit unit);

} // namespace nimbora::feeds
