#pragma once
// Several hours of a town's forecast told as one: a period of the day as the plug-in's window
// shows it (night, morning, day, evening) or a whole day. Pure functions of the forecast:
// any thread may call them.

#include "feeds/model/HourlyForecast.h"
#include "feeds/zone/ZoneClock.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace nimbora::feeds {

struct WeatherSpan {
    LocalTime Start;            // local time of the first hour
    std::int64_t StartTime = 0; // the first hour, seconds since 1970 UTC
    int Period = 0;             // 0 night (0-6 h), 1 morning, 2 day, 3 evening (18-24 h)
    int Hours = 0;              // samples in the span
    std::optional<double> TemperatureMin, TemperatureMax;
    std::optional<double> FeltMin, FeltMax;
    std::optional<double> PressureMaxHpa;
    std::optional<double> WindMax;             // m/s
    std::optional<int> WindSector;             // 0 north, 1 north-east ... 7 north-west: most hours
    std::optional<double> Humidity;            // mean, %
    std::optional<double> Precipitation;       // sum, mm
    std::optional<double> PrecipitationChance; // highest of the hours, %
    std::optional<int> WeatherCode;            // RepresentativeCode of the hours
    std::optional<double> CloudCover;          // mean, %
};

// The span of the given hours (at least one).
WeatherSpan SummarizeHours(std::span<const HourlySample> hours, const ZoneClock& clock);

// Up to count periods of six local hours, from the one that holds now on, each of the hours
// that the forecast has for it (a period without any hour ends the list).
std::vector<WeatherSpan> PeriodsFrom(const HourlyForecast& forecast, const ZoneClock& clock,
                                     std::int64_t now, int count);

// Up to count local days, today first. Today counts with any hours; a later day needs most of
// its hours (18 or more), so that a cut-off last day does not show a false minimum.
std::vector<WeatherSpan> DaysFrom(const HourlyForecast& forecast, const ZoneClock& clock,
                                  std::int64_t now, int count);

// The hours from the one that holds now on, at most count of them.
std::span<const HourlySample> HoursFrom(const HourlyForecast& forecast, std::int64_t now,
                                        int count);

// Sector 0 to 7 of a direction in degrees (where the wind comes from).
int WindSectorOf(double degrees);

inline constexpr double kMillimetresOfMercuryPerHpa = 0.750062;

} // namespace nimbora::feeds
