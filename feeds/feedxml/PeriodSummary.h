#pragma once
// The four periods of the plug-in's feed, from the current one on, summarised from an
// hourly forecast in the town's local time. The mapping of every value is in the README's
// table ("How a feed is made"). Pure function: any thread.

#include "base/result/Result.h"
#include "feeds/model/HourlyForecast.h"
#include "feeds/zone/ZoneClock.h"

#include <array>
#include <optional>
#include <string>

namespace nimbora::feeds {

struct PeriodSummary {
    LocalTime Date; // the period's own local date (Year, Month, Day, Weekday)
    int Tod = 0;    // 0 night (0-6 h), 1 morning, 2 day, 3 evening (18-24 h)
    int Hour = 3;   // 3, 9, 15 or 21
    int Hours = 0;  // hours of forecast that the period holds (5 to 7 across a change)
    int TemperatureMin = 0, TemperatureMax = 0;  // °C
    bool HasHeat = false;                        // the provider gave a felt temperature
    int HeatMin = 0, HeatMax = 0;                // felt temperature, °C
    int PressureMin = 0, PressureMax = 0;        // mm Hg
    int WindMin = 0, WindMax = 0;                // m/s
    int WindDirection = 0;                       // 0 north, clockwise in eighths
    int HumidityMin = 0, HumidityMax = 0;        // %
    int Cloudiness = 0;                          // 0 clear to 3 overcast
    int Precipitation = 10;                      // 4 rain, 5 showers, 6/7 snow, 8 storm, 9, 10
    std::optional<double> PrecipitationSum;      // mm
    std::optional<int> PrecipitationProbability; // %, the period's highest
};

// The four periods, or a failure saying why there are none: the forecast lacks hours or
// values.
using Periods = base::Result<std::array<PeriodSummary, 4>>;

// The current period (the one that holds now, seconds since 1970 UTC, in the town's local
// time) and the three after it. A period needs all its hours (the current one those from the
// hour that holds now on) and, for each value but the
// felt temperature, the precipitation and the weather code, at least one hour that has it;
// without weather codes its precipitation is 9 (no data), without felt temperatures HasHeat
// is false.
Periods SummarisePeriods(const HourlyForecast& forecast, std::int64_t now);

// The mm Hg of a pressure in hPa, rounded.
int PressureMmHg(double hpa);

} // namespace nimbora::feeds
