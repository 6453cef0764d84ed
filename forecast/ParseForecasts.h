#pragma once
// The feed reader: one town's feed text into TForecasts.
//
// Threads: any thread; no shared state. Refresh threads use it too, to judge a download.

#include "forecast/Forecast.h"

#include <string_view>

namespace nimbora {

// Reads the first TOWN element and its first four FORECAST elements. Town, and ShownTown or
// TownError for this build's windows (forecast/TownName.h), are written on every call; the periods,
// their references and Loaded only when true is returned, which needs a TOWN element of at least
// 600 characters. References are set, never cleared.
bool ParseForecasts(std::string_view text, TDateTime loadTime, TForecasts& forecasts);

// Reads one period from the text of one FORECAST element; unreadable numbers are -1.
void ParsePeriod(std::string_view text, TForecast& period);

} // namespace nimbora
