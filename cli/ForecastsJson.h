#pragma once
// The parse result as one JSON object, for scripts.
//
// Threads: any thread; no shared state.

#include "forecast/Forecast.h"

#include <string>

namespace nimbora {

// {"ok":…,"Town":…,"DayPeriod":index|null,"NightPeriod":…,"Loaded":number,"Periods":[…]}
// with the twenty TForecast fields of each period by name. Feed bytes that are not
// printable ASCII are escaped, so the output is valid JSON whatever the feed holds.
std::string ForecastsJson(bool ok, const TForecasts& forecasts);

} // namespace nimbora
