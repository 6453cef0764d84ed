// The four periods of a feed in the town's local time: dates across midnight and a year's
// end, zones with 45-minute offsets, daylight-saving changes inside the hours, the southern
// hemisphere; the mapping of each value; nulls and short forecasts.

#include "feeds/feedxml/PeriodSummary.h"

#include <chrono>
#include <gtest/gtest.h>

namespace nimbora::test {
namespace {

using feeds::HourlyForecast;
using feeds::HourlySample;
using feeds::PeriodSummary;

// Seconds since 1970 for a UTC date and time, the unit of HourlySample::Time. Hours and minutes
// are simply added to the start of the day, without a range check.
std::int64_t Utc(int y, int m, int d, int h, int minute = 0) {
    using namespace std::chrono;
    // The variable is itself called day and is in scope in its own initialiser, so the chrono type
    // has to be written with its namespace.
    const sys_days day = year_month_day{year{y}, month{unsigned(m)}, std::chrono::day{unsigned(d)}};
    return duration_cast<seconds>(day.time_since_epoch()).count() + h * 3600 + minute * 60;
}

// Hours from first on whose temperature is the hour's index, so that a period's minimum and
// maximum say which hours it took.
HourlyForecast Indexed(const std::string& zone, std::int64_t first, int count = 72,
                       std::int32_t offset = 0) {
    HourlyForecast forecast;
    forecast.Town.TimeZone = zone;
    // Most zone cases leave this at 0 although their zones are hours away from UTC; they pass only
    // if a zone the database knows takes precedence over the offset.
    forecast.UtcOffsetSeconds = offset;
    for (int i = 0; i < count; ++i) {
        HourlySample hour;
        hour.Time = first + 3600LL * i;
        hour.Temperature = i;
        // Two degrees below the temperature, so a felt minimum taken from the wrong field shows up
        // as a difference of two.
        hour.ApparentTemperature = i - 2;
        hour.PressureHpa = 1000;
        hour.WindSpeed = 3;
        hour.WindDirection = 90;
        hour.Humidity = 50;
        hour.CloudCover = 0;
        hour.WeatherCode = 0;
        forecast.Hours.push_back(hour);
    }
    return forecast;
}

// Tod numbers the quarters of the local day: 0 from midnight, 1 from 06:00, 2 from noon, 3 from
// 18:00. The count of hours is kept apart from the two indices because a night with a clock change
// has five or seven.
struct Expected {
    int day, month, year, weekday, tod, hours, first, last; // weekday from Monday;
                                                            // first, last: hour indices
};

// The time first belongs to index 0, which the indices in periods count from. Both first and now
// are UTC; the expected dates are local.
struct ZoneCase {
    const char* name;
    const char* zone;
    std::int32_t offset;
    std::int64_t first, now;
    Expected periods[4];
};

// Berlin's first case, traced: index 0 is 23:00 UTC, local midnight on 31 December, so an index
// below 24 is also the local hour. Now is 20:30 local, which makes the evening, 18 to 23, the
// first period, and the night after it already has the date 1 January 2027.
TEST(SummarisePeriods, TakeTheHoursOfEachPeriodInTheTownsLocalTime) {
    // In Kathmandu index 0 is 23:45 local, index 6 is 05:45 and index 7 is 06:45. A sample belongs
    // to the period its start falls in, so at 06:05 the current period is the morning and begins
    // with index 7, although the sample of 05:45 is still running. Chatham at 12:05 gives index
    // 13, 12:45, in the same way.
    const ZoneCase cases[] = {
        {"Berlin, New Year's Eve evening: the next periods are next year's",
         "Europe/Berlin",
         0,
         Utc(2026, 12, 30, 23),
         Utc(2026, 12, 31, 19, 30),
         {{31, 12, 2026, 4, 3, 6, 18, 23},
          {1, 1, 2027, 5, 0, 6, 24, 29},
          {1, 1, 2027, 5, 1, 6, 30, 35},
          {1, 1, 2027, 5, 2, 6, 36, 41}}},
        {"Kathmandu, UTC+5:45: hours start at :45, 06:05 is morning",
         "Asia/Kathmandu",
         0,
         Utc(2026, 12, 18, 18),
         Utc(2026, 12, 19, 0, 20),
         {{19, 12, 2026, 6, 1, 6, 7, 12},
          {19, 12, 2026, 6, 2, 6, 13, 18},
          {19, 12, 2026, 6, 3, 6, 19, 24},
          {20, 12, 2026, 7, 0, 6, 25, 30}}},
        {"Berlin, clocks forward at 02:00: a night of five hours",
         "Europe/Berlin",
         0,
         Utc(2027, 3, 26, 23),
         Utc(2027, 3, 27, 19),
         {{27, 3, 2027, 6, 3, 6, 18, 23},
          {28, 3, 2027, 7, 0, 5, 24, 28},
          {28, 3, 2027, 7, 1, 6, 29, 34},
          {28, 3, 2027, 7, 2, 6, 35, 40}}},
        {"Berlin, clocks back at 03:00: a night of seven hours",
         "Europe/Berlin",
         0,
         Utc(2026, 10, 24, 22),
         Utc(2026, 10, 24, 23, 30),
         {{25, 10, 2026, 7, 0, 7, 0, 6},
          {25, 10, 2026, 7, 1, 6, 7, 12},
          {25, 10, 2026, 7, 2, 6, 13, 18},
          {25, 10, 2026, 7, 3, 6, 19, 24}}},
        {"Sydney in January, summer time UTC+11",
         "Australia/Sydney",
         0,
         Utc(2027, 1, 14, 13),
         Utc(2027, 1, 15, 2),
         {{15, 1, 2027, 5, 2, 6, 12, 17},
          {15, 1, 2027, 5, 3, 6, 18, 23},
          {16, 1, 2027, 6, 0, 6, 24, 29},
          {16, 1, 2027, 6, 1, 6, 30, 35}}},
        {"Chatham in January, UTC+13:45",
         "Pacific/Chatham",
         0,
         Utc(2027, 1, 14, 10),
         Utc(2027, 1, 14, 22, 20),
         {{15, 1, 2027, 5, 2, 6, 13, 18},
          {15, 1, 2027, 5, 3, 6, 19, 24},
          {16, 1, 2027, 6, 0, 6, 25, 30},
          {16, 1, 2027, 6, 1, 6, 31, 36}}},
        {"a zone the database lacks takes the provider's offset",
         "Nowhere/Atlantis",
         20700,
         Utc(2026, 12, 18, 18),
         Utc(2026, 12, 19, 0, 20),
         {{19, 12, 2026, 6, 1, 6, 7, 12},
          {19, 12, 2026, 6, 2, 6, 13, 18},
          {19, 12, 2026, 6, 3, 6, 19, 24},
          {20, 12, 2026, 7, 0, 6, 25, 30}}},
    };
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The default of 72 hours goes well past the highest index expected above, 41, so no case
        // here depends on where the forecast ends.
        const feeds::Periods periods =
            feeds::SummarisePeriods(Indexed(c.zone, c.first, 72, c.offset), c.now);
        // Value() is read below, so a failure has to end the test here.
        ASSERT_TRUE(periods) << periods.Error();
        for (int i = 0; i < 4; ++i) {
            const PeriodSummary& p = periods.Value()[i];
            const Expected& e = c.periods[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(p.Date.Day, e.day);
            EXPECT_EQ(p.Date.Month, e.month);
            EXPECT_EQ(p.Date.Year, e.year);
            EXPECT_EQ(p.Date.Weekday, e.weekday);
            EXPECT_EQ(p.Tod, e.tod);
            // The nominal middle of the period, 3, 9, 15 or 21 o'clock, which stays the same when
            // a clock change makes the night shorter or longer.
            EXPECT_EQ(p.Hour, e.tod * 6 + 3);
            EXPECT_EQ(p.Hours, e.hours);
            // Temperatures equal indices, so minimum and maximum are the first and last hour
            // taken. Together with the count they rule out a gap: 24 to 28 with five hours is
            // unbroken.
            EXPECT_EQ(p.TemperatureMin, e.first);
            EXPECT_EQ(p.TemperatureMax, e.last);
            EXPECT_EQ(p.HeatMin, e.first - 2);
        }
    }
}

// One period's hours with the given samples, the rest as Indexed gives them.
PeriodSummary Summary(const std::vector<HourlySample>& night) {
    // In UTC from midnight with now at 01:00, the first period is the night, indices 0 to 5, and
    // the callers pass six samples to fill it. The hours after it only serve to complete the other
    // three periods, without which there would be no summary.
    HourlyForecast forecast = Indexed("UTC", Utc(2027, 5, 1, 0), 30);
    for (std::size_t i = 0; i < night.size(); ++i) {
        // Samples made by Hour have no time of their own, so the slot's time is saved before the
        // overwrite and put back after it.
        const std::int64_t time = forecast.Hours[i].Time;
        forecast.Hours[i] = night[i];
        forecast.Hours[i].Time = time;
    }
    const feeds::Periods periods = feeds::SummarisePeriods(forecast, Utc(2027, 5, 1, 1));
    // ASSERT_TRUE returns without a value and cannot be used in a function that returns one. The
    // failure is recorded here, and an empty summary is returned so that Value() isn't read from
    // an error.
    EXPECT_TRUE(periods) << periods.Error();
    return periods ? periods.Value()[0] : PeriodSummary{};
}

HourlySample Hour(double temperature, double pressure, double speed, double direction, double cover,
                  std::optional<int> code, double humidity = 60) {
    HourlySample hour;
    hour.Temperature = temperature;
    // Three degrees below the temperature, so -0.6 and 2.5 are felt as -3.6 and -0.5.
    hour.ApparentTemperature = temperature - 3;
    hour.PressureHpa = pressure;
    hour.WindSpeed = speed;
    hour.WindDirection = direction;
    hour.Humidity = humidity;
    hour.CloudCover = cover;
    hour.WeatherCode = code;
    return hour;
}

TEST(SummarisePeriods, MapEachValueOfAPeriod) {
    // The covers 10, 30, 20, 40, 40 and 40 average 30. The wind directions 200 and 100 are
    // outvoted by the four that are north.
    const PeriodSummary p =
        Summary({Hour(-0.6, 1013.25, 1.4, 350, 10, 0, 55), Hour(2.5, 990.0, 6.6, 10, 30, 3, 97),
                 Hour(1.2, 1000, 3, 22.4, 20, 51), Hour(0.4, 1000, 3, 200, 40, 2),
                 Hour(0.0, 1000, 3, 337.6, 40, 1), Hour(-0.4, 1000, 3, 100, 40, 0)});
    EXPECT_EQ(p.TemperatureMin, -1); // rounded half away from zero: -0.6
    EXPECT_EQ(p.TemperatureMax, 3);  // 2.5
    // The lowest felt temperature is -3.6.
    EXPECT_EQ(p.HeatMin, -4);
    EXPECT_EQ(p.HeatMax, -1);      // -0.5
    // A hectopascal is about 0.75 mm of mercury: 990 hPa is 742.56 mm, rounded to 743.
    EXPECT_EQ(p.PressureMin, 743); // 990 hPa
    EXPECT_EQ(p.PressureMax, 760); // 1013.25 hPa
    EXPECT_EQ(p.WindMin, 1);
    EXPECT_EQ(p.WindMax, 7);
    // Sectors are 45 degrees wide and centred on their direction, so north runs through 0: 337.6
    // is 7.502 sectors, rounds to 8 and wraps round to 0.
    EXPECT_EQ(p.WindDirection, 0); // 350, 10, 22.4 and 337.6 are all north
    EXPECT_EQ(p.HumidityMin, 55);
    EXPECT_EQ(p.HumidityMax, 97);
    EXPECT_EQ(p.Precipitation, 4); // drizzle in one hour
    EXPECT_EQ(p.Cloudiness, 2);    // 30 % on average, raised under drizzle
}

TEST(SummarisePeriods, CloudinessPrecipitationAndWindFollowTheirTables) {
    // The covers sit on both sides of the limits: 19.9 against 20 and 84.9 against 85, with the
    // limit itself in the cloudier class. The precipitation codes are not ranked by number, as
    // snow, 6, wins over snow showers, 7. In the last case rain under a 5 % cover still gives
    // cloudiness 2.
    struct Case {
        const char* name;
        std::vector<int> codes;
        double cover;
        int cloudiness, precipitation;
    } const cases[] = {
        {"clear", {0, 0, 1, 1, 0, 0}, 19.9, 0, 10},
        {"mostly clear", {1, 1, 1, 2, 2, 2}, 20, 1, 10},
        {"cloudy", {2, 3, 3, 3, 3, 3}, 84.9, 2, 10},
        {"overcast, fog is no precipitation", {45, 48, 3, 3, 3, 3}, 85, 3, 10},
        {"showers outweigh rain", {61, 80, 61, 61, 61, 61}, 90, 3, 5},
        {"snow outweighs showers", {80, 81, 71, 0, 0, 0}, 90, 3, 6},
        {"snow showers", {85, 86, 0, 0, 0, 0}, 90, 3, 7},
        {"snow fall outweighs snow showers", {85, 75, 0, 0, 0, 0}, 90, 3, 6},
        {"a storm in one hour is the period's", {0, 0, 0, 95, 71, 61}, 90, 3, 8},
        {"freezing rain is rain, under clouds", {66, 0, 0, 0, 0, 0}, 5, 2, 4},
    };
    for (const Case& c : cases) {
        std::vector<HourlySample> hours;
        for (int code : c.codes) {
            // The same cover in each hour makes the period's average the case's own figure.
            hours.push_back(Hour(5, 1000, 3, 90, c.cover, code));
        }
        const PeriodSummary p = Summary(hours);
        EXPECT_EQ(p.Cloudiness, c.cloudiness) << c.name;
        EXPECT_EQ(p.Precipitation, c.precipitation) << c.name;
    }

    // The sector that most hours point to wins, then the higher speed, then the one that came
    // first. In the first case 22.5, 22.6 and 67.4 are north-east, three hours against two for the
    // east and one for the south.
    struct Wind {
        std::vector<double> directions, speeds;
        int sector;
    } const winds[] = {
        {{22.5, 22.6, 67.4, 90, 112.4, 180}, {1, 1, 1, 1, 1, 1}, 1}, // 22.5 rounds up to NE
        {{180, 180, 270, 270, 0, 90}, {1, 1, 5, 5, 1, 1}, 6},        // a tie: the stronger
        {{180, 180, 270, 270, 0, 90}, {1, 1, 1, 1, 1, 1}, 4},        // equal too: the first
        {{359, 315, 315, 315, 20, 100}, {1, 1, 1, 1, 1, 1}, 7},
    };
    for (const Wind& w : winds) {
        std::vector<HourlySample> hours;
        for (std::size_t i = 0; i < w.directions.size(); ++i) {
            hours.push_back(Hour(5, 1000, w.speeds[i], w.directions[i], 0, 0));
        }
        EXPECT_EQ(Summary(hours).WindDirection, w.sector) << w.directions[0];
    }
}

TEST(SummarisePeriods, NullsAreSkippedButNeverMadeUp) {
    // Six equal hours, so that what is changed below is the only thing that can move a result.
    std::vector<HourlySample> hours(6, Hour(5, 1000, 3, 90, 50, 3));
    // A null read as zero would pull the minimum down to 0; it has to stay at 5.
    hours[0].Temperature.reset();
    hours[5].Temperature = 9;
    hours[2].WeatherCode.reset();
    const PeriodSummary partial = Summary(hours);
    EXPECT_EQ(partial.TemperatureMin, 5);
    EXPECT_EQ(partial.TemperatureMax, 9);

    // ApparentTemperature and WeatherCode are left out, as a period may do without them; the check
    // after this loop covers that. For the six fields here, a period without a single value makes
    // the whole summary fail.
    for (auto HourlySample::*field :
         {&HourlySample::Temperature, &HourlySample::PressureHpa, &HourlySample::WindSpeed,
          &HourlySample::WindDirection, &HourlySample::Humidity, &HourlySample::CloudCover}) {
        HourlyForecast forecast = Indexed("UTC", Utc(2027, 5, 1, 0), 30);
        // Only one period is emptied, and not the current one, so the check shows that later
        // periods are examined too and that the message says which one lacks data.
        for (int i = 12; i < 18; ++i) { // the third period, the day
            (forecast.Hours[i].*field).reset();
        }
        const feeds::Periods periods = feeds::SummarisePeriods(forecast, Utc(2027, 5, 1, 1));
        ASSERT_FALSE(periods);
        EXPECT_NE(periods.Error().find("for the day 3"), std::string::npos) << periods.Error();
    }

    // Without any weather code the precipitation is "no data"; without felt temperatures
    // there is none.
    HourlyForecast forecast = Indexed("UTC", Utc(2027, 5, 1, 0), 30);
    for (HourlySample& hour : forecast.Hours) {
        hour.WeatherCode.reset();
        hour.ApparentTemperature.reset();
    }
    const feeds::Periods periods = feeds::SummarisePeriods(forecast, Utc(2027, 5, 1, 1));
    ASSERT_TRUE(periods);
    // 9 is kept apart from 10, which says that the hours are known to be dry.
    EXPECT_EQ(periods.Value()[0].Precipitation, 9);
    EXPECT_FALSE(periods.Value()[0].HasHeat);
}

TEST(SummarisePeriods, ForecastsThatDoNotCoverFourWholePeriodsGiveNone) {
    // The first forecast lacks the current hour, 03:00. The 23 hours of the second end with the
    // sample of 22:00, one short of a whole evening; the 18 of the third stop where the evening
    // begins.
    struct Case {
        const char* name;
        std::int64_t first;
        int count;
        std::int64_t now;
    } const cases[] = {
        {"starts after now", Utc(2027, 5, 1, 4), 40, Utc(2027, 5, 1, 3)},
        {"ends inside the fourth period", Utc(2027, 5, 1, 0), 23, Utc(2027, 5, 1, 1)},
        {"ends before the fourth period", Utc(2027, 5, 1, 0), 18, Utc(2027, 5, 1, 1)},
        {"lies wholly in the past", Utc(2027, 5, 1, 0), 30, Utc(2027, 5, 4, 1)},
    };
    for (const Case& c : cases) {
        const feeds::Periods periods =
            feeds::SummarisePeriods(Indexed("UTC", c.first, c.count), c.now);
        ASSERT_FALSE(periods) << c.name;
        EXPECT_NE(periods.Error().find("hours"), std::string::npos) << periods.Error();
    }
    // Exactly four whole periods are enough; of the current one, what is left of it.
    EXPECT_TRUE(
        feeds::SummarisePeriods(Indexed("UTC", Utc(2027, 5, 1, 0), 24), Utc(2027, 5, 1, 5)).Ok());
    // The hours 02:00 to 05:00 are left of the night. The sample of 02:00 counts although it began
    // before now, as it covers 02:30. A current period may be incomplete at its start, unlike the
    // fourth at its end.
    const feeds::Periods rest =
        feeds::SummarisePeriods(Indexed("UTC", Utc(2027, 5, 1, 2), 22), Utc(2027, 5, 1, 2, 30));
    ASSERT_TRUE(rest) << rest.Error();
    EXPECT_EQ(rest.Value()[0].Hours, 4);
}

} // namespace
} // namespace nimbora::test
