/*
 * Turns hourly samples into four consecutive six-hour periods of local time. SummarisePeriods
 * gives each sample a key, day number times four plus the quarter of the day, and gathers the
 * samples of each wanted key. It checks that the period is covered and has the required values,
 * then fills the summary from minima, maxima, sums and the helpers that classify weather and wind.
 * The first gap ends the whole call with a failure that names the period. Samples must be in time
 * order, since coverage is judged from their neighbours.
 */
#include "feeds/feedxml/PeriodSummary.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace nimbora::feeds {
namespace {

const char* const kTodNames[] = {"night", "morning", "day", "evening"};

// Running minimum, maximum and sum of the values present. Min and Max mean nothing while Count is
// 0, so callers check it first.
struct Range {
    double Min = 0, Max = 0;
    int Count = 0;
    double Sum = 0;
    void Add(const std::optional<double>& value) {
        if (!value) {
            return;
        }
        // The first value sets both ends. Starting from the initial 0 would give -5 and -2 a
        // maximum of 0 instead of -2.
        Min = Count == 0 ? *value : std::min(Min, *value);
        Max = Count == 0 ? *value : std::max(Max, *value);
        Sum += *value;
        ++Count;
    }
};

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double value) {
    return static_cast<int>(std::lround(value));
}

// The precipitation class of one WMO weather code; 10 for none.
int PrecipitationOfCode(int code) {
    if (code >= 95 && code <= 99) {
        return 8;
    }
    if (code >= 71 && code <= 77) {
        return 6; // snow fall and snow grains
    }
    if (code == 85 || code == 86) {
        return 7; // snow showers
    }
    if (code >= 80 && code <= 82) {
        return 5;
    }
    if ((code >= 51 && code <= 57) || (code >= 61 && code <= 67)) {
        return 4; // drizzle, rain, freezing drizzle and rain
    }
    return 10;
}

// The order in which one class outweighs another over a period: a storm in any hour is the
// period's storm, snow outweighs rain, showers outweigh steady rain.
int Weight(int precipitation) {
    switch (precipitation) {
    case 8:
        return 5;
    case 6:
        return 4;
    case 7:
        return 3;
    case 5:
        return 2;
    case 4:
        return 1;
    default:
        return 0;
    }
}

// Each limit belongs to the class above it: 19.9 gives 0, 20 gives 1, 50 gives 2 and 85 gives 3.
int CloudinessOfCover(double percent) {
    if (percent < 20) {
        return 0;
    }
    if (percent < 50) {
        return 1;
    }
    if (percent < 85) {
        return 2;
    }
    return 3;
}

// The sector of most hours; a tie goes to the stronger wind, then to the earlier sector.
int PrevailingSector(const std::vector<const HourlySample*>& hours) {
    int count[8] = {};
    double speed[8] = {};
    int first[8];
    // A start value above any real position, so that the first hour of a sector replaces it.
    std::fill(std::begin(first), std::end(first), 1 << 20);
    int order = 0;
    for (const HourlySample* hour : hours) {
        if (!hour->WindDirection) {
            continue;
        }
        // Brings any angle into 0 up to 360, negative ones included. For -10 this gives 350;
        // divided by 45 and rounded that is 8, which the remainder below turns into sector 0.
        const double degrees = std::fmod(std::fmod(*hour->WindDirection, 360.0) + 360.0, 360.0);
        const int sector = Round(degrees / 45.0) % 8;
        ++count[sector];
        speed[sector] += hour->WindSpeed.value_or(0);
        first[sector] = std::min(first[sector], order++);
    }
    int best = 0;
    for (int s = 1; s < 8; ++s) {
        if (count[s] > count[best] || (count[s] == count[best] && speed[s] > speed[best]) ||
            (count[s] == count[best] && speed[s] == speed[best] && first[s] < first[best])) {
            best = s;
        }
    }
    return best;
}

struct Placed {
    LocalTime Local;
    std::int64_t Key; // day number * 4 + time of day
};

} // namespace

// For example, 1013.25 hPa gives 760.
int PressureMmHg(double hpa) {
    return Round(hpa * 0.750061683);
}

Periods SummarisePeriods(const HourlyForecast& forecast, std::int64_t now) {
    const std::string& zone = forecast.Town.TimeZone;
    const ZoneClock clock(zone, forecast.UtcOffsetSeconds);
    const LocalTime localNow = clock.At(now);
    // Consecutive periods differ by 1, across midnight too. On day 20000 at 14:00 the key is
    // 80002; the evening is 80003 and the next night 80004.
    const std::int64_t current = localNow.DayNumber * 4 + localNow.Hour / 6;

    std::vector<Placed> placed;
    placed.reserve(forecast.Hours.size());
    for (const HourlySample& hour : forecast.Hours) {
        const LocalTime local = clock.At(hour.Time);
        placed.push_back({local, local.DayNumber * 4 + local.Hour / 6});
    }

    std::array<PeriodSummary, 4> periods;
    for (int p = 0; p < 4; ++p) {
        const std::int64_t key = current + p;
        // Floored: a key before 1970 is negative, and its time of day still 0 to 3.
        const int tod = static_cast<int>((key % 4 + 4) % 4);
        // Used in failure messages: the period's name and its place in the feed, such as "morning
        // 2".
        const std::string name = std::string(kTodNames[tod]) + " " + std::to_string(p + 1);
        std::vector<const HourlySample*> hours;
        std::size_t firstIndex = 0, lastIndex = 0;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            if (placed[i].Key == key) {
                if (hours.empty()) {
                    firstIndex = i;
                }
                lastIndex = i;
                hours.push_back(&forecast.Hours[i]);
            }
        }
        if (hours.empty()) {
            return base::Fail("the forecast has no hours for the " + name);
        }
        // Whole when hours of other periods lie on both sides, or the forecast's own first
        // or last hour starts or ends the period.
        const LocalTime& firstLocal = placed[firstIndex].Local;
        const LocalTime& lastLocal = placed[lastIndex].Local;
        // In minutes of the local day, 360 for the morning. A first sample at 06:30 lies 30
        // minutes in and counts as a whole start; one at 07:00 lies 60 in and needs one of the
        // other two conditions.
        const int startMinute = tod * 6 * 60;
        // The current period needs only what is left of it: from the hour that holds now.
        const bool wholeStart = (firstIndex > 0 && placed[firstIndex - 1].Key < key) ||
                                firstLocal.Hour * 60 + firstLocal.Minute - startMinute < 60 ||
                                (p == 0 && forecast.Hours[firstIndex].Time <= now);
        // A sample stands for the hour that follows it. For the morning, a last one at 11:00
        // reaches 720, which is 360 + 360; one at 10:00 reaches 660 and falls short unless a later
        // period follows.
        const bool wholeEnd = (lastIndex + 1 < placed.size() && placed[lastIndex + 1].Key > key) ||
                              lastLocal.Hour * 60 + lastLocal.Minute + 60 >= startMinute + 360;
        if (!wholeStart || !wholeEnd) {
            return base::Fail("the forecast has too few hours for the " + name);
        }

        Range temperature, heat, pressure, wind, humidity, cover, rain, chance;
        // Stays 9 if no hour has a weather code.
        int precipitation = 9;
        for (const HourlySample* hour : hours) {
            temperature.Add(hour->Temperature);
            heat.Add(hour->ApparentTemperature);
            pressure.Add(hour->PressureHpa);
            wind.Add(hour->WindSpeed);
            humidity.Add(hour->Humidity);
            cover.Add(hour->CloudCover);
            rain.Add(hour->Precipitation);
            chance.Add(hour->PrecipitationProbability);
            if (hour->WeatherCode) {
                const int kind = PrecipitationOfCode(*hour->WeatherCode);
                // The first code must be taken whatever its weight: 10 and 9 both weigh 0, so a
                // dry period would otherwise stay at 9. Codes 61, 80 and 3 give 4, then 5, and the
                // last changes nothing.
                if (precipitation == 9 || Weight(kind) > Weight(precipitation)) {
                    precipitation = kind;
                }
            }
        }
        struct Need {
            const Range& Samples;
            const char* What;
        };
        for (const Need& need :
             {Need{temperature, "temperature"}, Need{pressure, "pressure"},
              Need{wind, "wind speed"}, Need{humidity, "humidity"}, Need{cover, "cloud cover"}}) {
            if (need.Samples.Count == 0) {
                return base::Fail(std::string("the forecast has no ") + need.What + " for the " +
                                  name);
            }
        }
        // Checked separately because PrevailingSector returns 0 when no hour has a direction,
        // which would read as a north wind.
        bool direction = false;
        for (const HourlySample* hour : hours) {
            direction = direction || hour->WindDirection.has_value();
        }
        if (!direction) {
            return base::Fail("the forecast has no wind direction for the " + name);
        }

        PeriodSummary& period = periods[p];
        period.Date = firstLocal;
        if (firstLocal.Hour / 6 != tod) { // cannot be, but the date must be the period's own
            period.Date = lastLocal;
        }
        period.Tod = tod;
        period.Hour = tod * 6 + 3;
        period.Hours = static_cast<int>(hours.size());
        period.TemperatureMin = Round(temperature.Min);
        period.TemperatureMax = Round(temperature.Max);
        period.HasHeat = heat.Count > 0;
        period.HeatMin = period.HasHeat ? Round(heat.Min) : 0;
        period.HeatMax = period.HasHeat ? Round(heat.Max) : 0;
        period.PressureMin = PressureMmHg(pressure.Min);
        period.PressureMax = PressureMmHg(pressure.Max);
        period.WindMin = Round(wind.Min);
        period.WindMax = Round(wind.Max);
        period.WindDirection = PrevailingSector(hours);
        period.HumidityMin = Round(humidity.Min);
        period.HumidityMax = Round(humidity.Max);
        // The mean over the hours that have a value. The check above ensures that Count is not 0
        // here.
        period.Cloudiness = CloudinessOfCover(cover.Sum / cover.Count);
        period.Precipitation = precipitation;
        // The plug-in draws rain and snow only under a cloudy sky.
        if (precipitation >= 4 && precipitation <= 7) {
            period.Cloudiness = std::max(period.Cloudiness, 2);
        }
        // Left unset without samples, so that no data stays distinct from a measured 0.
        if (rain.Count > 0) {
            period.PrecipitationSum = rain.Sum;
        }
        if (chance.Count > 0) {
            period.PrecipitationProbability = Round(chance.Max);
        }
    }
    return periods;
}

} // namespace nimbora::feeds
