/*
 * Groups neighbouring hourly samples by local date and hour, and folds each group into one
 * summary. PeriodsFrom and DaysFrom ask the zone clock for the local time of the samples, find
 * where a group ends and pass that slice to SummarizeHours, which does the folding. HoursFrom does
 * no folding: it returns a view into the forecast, so the forecast must outlive the result. A
 * group is a run of adjacent samples, so the hours must be in ascending order of time.
 */
#include "feeds/pages/WeatherSpan.h"

#include "feeds/pages/SkyCondition.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace nimbora::feeds {
namespace {

// A missing value leaves the result as it is, and the first present one is taken without a
// comparison. The result therefore stays empty only if no hour had a value.
void TakeMin(std::optional<double>& into, const std::optional<double>& value) {
    if (value && (!into || *value < *into)) {
        into = value;
    }
}

void TakeMax(std::optional<double>& into, const std::optional<double>& value) {
    if (value && (!into || *value > *into)) {
        into = value;
    }
}

// Mean of the hours that have a value: a missing hour adds to neither sum nor count, so 80, empty,
// 60 gives 70. Without any value the result is empty, which also avoids a division by zero.
struct Mean {
    double Sum = 0;
    int Count = 0;
    void Add(const std::optional<double>& value) {
        if (value) {
            Sum += *value;
            ++Count;
        }
    }
    std::optional<double> Value() const {
        return Count == 0 ? std::nullopt : std::optional<double>(Sum / Count);
    }
};

// Index of the first hour that has not ended by now.
std::size_t FirstHourAt(const HourlyForecast& forecast, std::int64_t now) {
    const auto& hours = forecast.Hours;
    // A sample covers the 3600 seconds from its Time. At exactly Time + 3600 it is over and the
    // next one is taken. If all have ended, the result is the number of hours, one past the last
    // index.
    const auto it = std::find_if(hours.begin(), hours.end(),
                                 [&](const HourlySample& h) { return h.Time + 3600 > now; });
    return static_cast<std::size_t>(it - hours.begin());
}

} // namespace

int WindSectorOf(double degrees) {
    // fmod keeps the sign of its first argument, so -10 stays -10 here and becomes 350 below.
    double d = std::fmod(degrees, 360.0);
    if (d < 0) {
        d += 360.0;
    }
    // Half a sector is added so that each sector is centred on its direction. 350 gives 372.5 / 45
    // = 8.27, floored to 8, and the remainder by 8 brings it back to 0, north.
    return static_cast<int>(std::floor((d + 22.5) / 45.0)) % 8;
}

WeatherSpan SummarizeHours(std::span<const HourlySample> hours, const ZoneClock& clock) {
    WeatherSpan span;
    if (hours.empty()) {
        return span;
    }
    span.Start = clock.At(hours.front().Time);
    span.StartTime = hours.front().Time;
    // Four quarters of the local day: hours 0 to 5 give 0, 18 to 23 give 3. For a whole day this
    // describes its first hour only.
    span.Period = span.Start.Hour / 6;
    span.Hours = static_cast<int>(hours.size());
    Mean humidity;
    Mean cloud;
    std::array<int, 8> sectors{};
    bool anyWind = false;
    std::vector<std::optional<int>> codes;
    codes.reserve(hours.size());
    for (const auto& h : hours) {
        TakeMin(span.TemperatureMin, h.Temperature);
        TakeMax(span.TemperatureMax, h.Temperature);
        TakeMin(span.FeltMin, h.ApparentTemperature);
        TakeMax(span.FeltMax, h.ApparentTemperature);
        TakeMax(span.PressureMaxHpa, h.PressureHpa);
        TakeMax(span.WindMax, h.WindSpeed);
        TakeMax(span.PrecipitationChance, h.PrecipitationProbability);
        humidity.Add(h.Humidity);
        cloud.Add(h.CloudCover);
        if (h.Precipitation) {
            // The sum starts with the first present value, so "no data" stays empty and differs
            // from a known 0 mm.
            span.Precipitation = span.Precipitation.value_or(0) + *h.Precipitation;
        }
        if (h.WindDirection) {
            ++sectors[static_cast<std::size_t>(WindSectorOf(*h.WindDirection))];
            anyWind = true;
        }
        codes.push_back(h.WeatherCode);
    }
    span.Humidity = humidity.Value();
    span.CloudCover = cloud.Value();
    if (anyWind) {
        // max_element returns the first of equal counts: three hours each of north and east give
        // north.
        span.WindSector =
            static_cast<int>(std::max_element(sectors.begin(), sectors.end()) - sectors.begin());
    }
    span.WeatherCode = RepresentativeCode(codes);
    return span;
}

std::span<const HourlySample> HoursFrom(const HourlyForecast& forecast, std::int64_t now,
                                        int count) {
    const std::size_t first = FirstHourAt(forecast, now);
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // size.
    const std::size_t n =
        std::min(forecast.Hours.size() - first, static_cast<std::size_t>(std::max(count, 0)));
    return std::span<const HourlySample>(forecast.Hours).subspan(first, n);
}

std::vector<WeatherSpan> PeriodsFrom(const HourlyForecast& forecast, const ZoneClock& clock,
                                     std::int64_t now, int count) {
    std::vector<WeatherSpan> periods;
    const std::span<const HourlySample> all(forecast.Hours);
    std::size_t i = FirstHourAt(forecast, now);
    // The current period includes its hours that have passed, as the window shows it.
    while (i > 0) {
        const LocalTime here = clock.At(all[i].Time);
        const LocalTime before = clock.At(all[i - 1].Time);
        if (before.DayNumber != here.DayNumber || before.Hour / 6 != here.Hour / 6) {
            break;
        }
        --i;
    }
    while (i < all.size() && static_cast<int>(periods.size()) < count) {
        const LocalTime start = clock.At(all[i].Time);
        std::size_t end = i + 1;
        while (end < all.size()) {
            const LocalTime t = clock.At(all[end].Time);
            // The date is compared as well as the quarter: where hours are missing, 23:00 could be
            // followed by 19:00 of the next day, which is the same quarter but another period.
            if (t.DayNumber != start.DayNumber || t.Hour / 6 != start.Hour / 6) {
                break;
            }
            ++end;
        }
        periods.push_back(SummarizeHours(all.subspan(i, end - i), clock));
        i = end;
    }
    return periods;
}

std::vector<WeatherSpan> DaysFrom(const HourlyForecast& forecast, const ZoneClock& clock,
                                  std::int64_t now, int count) {
    std::vector<WeatherSpan> days;
    const std::span<const HourlySample> all(forecast.Hours);
    const std::int64_t today = clock.At(now).DayNumber;
    std::size_t i = 0;
    while (i < all.size() && static_cast<int>(days.size()) < count) {
        const std::int64_t day = clock.At(all[i].Time).DayNumber;
        std::size_t end = i + 1;
        while (end < all.size() && clock.At(all[end].Time).DayNumber == day) {
            ++end;
        }
        // A later day with 17 samples is dropped and one with 18 kept, which leaves room for a
        // 23-hour day at a clock change. Dropped days, past ones included, do not use up count.
        const bool whole = end - i >= 18;
        if (day == today || (day > today && whole)) {
            days.push_back(SummarizeHours(all.subspan(i, end - i), clock));
        }
        i = end;
    }
    return days;
}

} // namespace nimbora::feeds
