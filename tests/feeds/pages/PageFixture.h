#pragma once
// A town the pages are drawn for in tests: Moscow (UTC+3 all year), eight days of hours from
// local midnight of Saturday 19 December 2026, values by simple rules that a test can
// recompute, one hour without a temperature, and the page's clock at 14:20 local time.

#include "feeds/model/HourlyForecast.h"

#include <cstdint>

namespace nimbora::test {

inline constexpr std::int64_t kTownId = 524901;
inline constexpr std::int64_t kFirstHour = 1797627600; // 2026-12-19 00:00 in Moscow
inline constexpr std::int64_t kNow = kFirstHour + 14 * 3600 + 20 * 60;
inline constexpr std::int64_t kFetchedAt = kNow - 12 * 60;
inline constexpr int kHourWithoutTemperature = 19; // index: 19:00 of the first day
inline constexpr int kDays = 8;

// Hour i (0 = first hour) of the fixture.
double FixtureTemperature(int i);
double FixturePrecipitation(int i);
int FixtureCode(int i); // snow, clear, snow, cloudy, showers, a storm, fog, mostly clear

feeds::HourlyForecast MoscowFixture();

} // namespace nimbora::test
