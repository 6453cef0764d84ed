#pragma once
// The units the command writes its numbers in: `--units metric|imperial|TEMP,WIND,PRESSURE`
// (names as a detail page's query takes them, forecast/Units.h), else those of the locale's
// country (forecast/RegionUnits.h), as a widget's first start would choose them.
//
// Threads: any thread; the default reads the environment.

#include "forecast/Units.h"

#include <optional>
#include <string_view>

namespace nimbora {

// metric: °C, km/h, hPa; imperial: °F, mph, inHg; or three names ("f,kmh,hpa"). Nothing for
// any other text.
std::optional<TUnits> ParseUnitsOption(std::string_view text);

// The units of the measurement locale's country.
TUnits LocaleUnits();

// What --units takes, for messages.
inline constexpr const char* kUnitsOptionForm =
    "metric, imperial or TEMP,WIND,PRESSURE (c or f; ms, kmh, mph or kn; mmhg, hpa or inhg)";

} // namespace nimbora
