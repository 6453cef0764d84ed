#pragma once
// Expansion of the text templates that the windows show.
//
// Threads: any thread; no shared state (the name tables are read-only).

#include "forecast/Forecast.h"
#include "forecast/Units.h"

#include <string>
#include <string_view>

namespace nimbora {

// The template with "\n\r" (backslash, n, backslash, r) turned into a carriage return and
// its placeholders ("%day%", "%weekday%", "%town%", ...) replaced from period, the town
// name and the load time of forecasts. Each placeholder but "%town%" and "%loaded%" is
// replaced once. A name whose index lies outside its table is written as the field's
// number. "%town%" is the record's ShownTown. Throws text::UrlDecodeError with the record's
// TownError when the town name cannot be decoded, whatever the template, and DateTimeError when
// "%loaded%" occurs and Loaded names no date.
//
// Temperatures, wind speeds and pressures are written in `units` (the feed's by default),
// and "%temperature_unit%", "%wind_unit%" and "%pressure_unit%" give their labels wherever
// they occur (after the numbers and names, before "%town%" and "%loaded%").
std::string FormatForecast(std::string_view templateText, const TForecasts& forecasts,
                           const TForecast& period, const TUnits& units = {});

} // namespace nimbora
