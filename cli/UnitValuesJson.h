#pragma once
// The converted values of one period as JSON, each with its unit, for `show --json`:
// {"temperature_min": {"value": 34, "unit": "°F"}, ...}, the numbers as the templates write
// them (inHg with two decimals; -1 where the feed lacks a wind or pressure).
//
// Threads: any thread; no shared state.

#include "forecast/Forecast.h"
#include "forecast/Units.h"

#include <string>

namespace nimbora {

std::string UnitValuesJson(const TForecast& period, const TUnits& units);

} // namespace nimbora
