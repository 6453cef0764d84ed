// The hours grouped as the window groups them: periods of six local hours, and local days,
// across midnight and clock changes.

#include "feeds/pages/SkyCondition.h"
#include "feeds/pages/SunPosition.h"
#include "feeds/pages/WeatherSpan.h"
#include "feeds/zone/ZoneClock.h"

#include <chrono>
#include <gtest/gtest.h>

namespace nimbora::feeds {
namespace {

// Seconds since 1970 of a UTC date and time.
std::int64_t Utc(int year, unsigned month, unsigned day, int hour, int minute = 0) {
    using namespace std::chrono;
    const sys_days date =
        year_month_day{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    return date.time_since_epoch().count() * 86400LL + hour * 3600 + minute * 60;
}

HourlyForecast Hours(const char* zone, std::int64_t first, int count) {
    HourlyForecast f;
    f.Town.TimeZone = zone;
    for (int i = 0; i < count; ++i) {
        HourlySample h;
        h.Time = first + i * 3600;
        h.Temperature = i; // the hour's index, to see which hours a span took
        f.Hours.push_back(h);
    }
    return f;
}

TEST(TownTime, PeriodsRunFromTheCurrentOneAcrossMidnight) {
    // Kathmandu: the first hour starts at 17:45 local, the clock stands at 22:50 local.
    const auto forecast = Hours("Asia/Kathmandu", Utc(2026, 12, 19, 12), 48);
    const ZoneClock clock(forecast.Town.TimeZone);
    const auto periods = PeriodsFrom(forecast, clock, Utc(2026, 12, 19, 17, 5), 4);
    ASSERT_EQ(periods.size(), 4u);
    // The evening holds its hours that passed: 18:45 to 23:45 (indices 1 to 6).
    EXPECT_EQ(periods[0].Period, 3);
    EXPECT_EQ(*periods[0].TemperatureMin, 1);
    EXPECT_EQ(*periods[0].TemperatureMax, 6);
    EXPECT_EQ(periods[0].Start.Day, 19);
    EXPECT_EQ(periods[1].Period, 0);
    EXPECT_EQ(periods[1].Start.Day, 20);
    EXPECT_EQ(*periods[1].TemperatureMin, 7);
    EXPECT_EQ(periods[1].Hours, 6);
    EXPECT_EQ(periods[2].Period, 1);
    EXPECT_EQ(periods[3].Period, 2);
}

TEST(TownTime, DaysAreLocalDaysAndAShortDayByTheClockChangeCounts) {
    // New York from local midnight of 7 March 2026: the 8th has 23 hours.
    const auto forecast = Hours("America/New_York", Utc(2026, 3, 7, 5), 24 + 23 + 24 + 10);
    const ZoneClock clock(forecast.Town.TimeZone);
    const auto days = DaysFrom(forecast, clock, Utc(2026, 3, 7, 18), 7);
    ASSERT_EQ(days.size(), 3u); // the fourth day has only 10 hours
    EXPECT_EQ(days[0].Start.Day, 7);
    EXPECT_EQ(days[1].Start.Day, 8);
    EXPECT_EQ(days[1].Hours, 23);
    EXPECT_EQ(*days[2].TemperatureMin, 47);
    // Today counts with whatever hours it has left.
    const auto late = DaysFrom(forecast, clock, Utc(2026, 3, 8, 3, 30), 1);
    ASSERT_EQ(late.size(), 1u);
    EXPECT_EQ(late[0].Start.Day, 7);
}

TEST(TownTime, WindSectorsAndTheCodeThatStandsForSeveralHours) {
    const std::pair<double, int> sectors[] = {{0, 0},   {22.4, 0},  {22.5, 1}, {180, 4},
                                              {290, 6}, {337.6, 0}, {-45, 7},  {720, 0}};
    for (const auto& [degrees, sector] : sectors) {
        EXPECT_EQ(WindSectorOf(degrees), sector) << degrees;
    }
    using Codes = std::vector<std::optional<int>>;
    const std::pair<Codes, std::optional<int>> codes[] = {
        {{0, 0, 3, 3, 3}, 3},        // the cloudiness of most hours
        {{3, 61, 3, 95, 80}, 95},    // the storm outweighs the rain
        {{61, 71, 3}, 71},           // snow outweighs rain
        {{45, 45, 0, 0, 0, 0}, 45},  // fog for a third of the hours
        {{45, 0, 0, 0, 0, 0, 0}, 0}, // a passing fog is no foggy day
        {{std::nullopt, 2, std::nullopt}, 2},
        {{std::nullopt}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& [hours, code] : codes) {
        EXPECT_EQ(RepresentativeCode(hours), code);
    }
    EXPECT_EQ(SkyOf(std::nullopt, 10.0), Sky::Clear);
    EXPECT_EQ(SkyOf(std::nullopt, 95.0), Sky::Overcast);
    EXPECT_EQ(SkyOf(std::nullopt), Sky::Unknown);
    EXPECT_EQ(SkyOf(42, 95.0), Sky::Overcast); // a code WMO does not define
}

TEST(TownTime, TheSunIsUpWhereAndWhenItIs) {
    const struct {
        const char* Where;
        double Latitude, Longitude;
        std::int64_t Moment;
        bool Up;
    } cases[] = {
        {"Moscow, 19 December, 8:00", 55.75, 37.62, Utc(2026, 12, 19, 5), false},
        {"Moscow, 19 December, 10:00", 55.75, 37.62, Utc(2026, 12, 19, 7), true},
        {"Moscow, 19 December, 16:30", 55.75, 37.62, Utc(2026, 12, 19, 13, 30), false},
        {"Tromsø, 19 December, noon", 69.65, 18.96, Utc(2026, 12, 19, 11), false},
        {"Tromsø, 21 June, midnight", 69.65, 18.96, Utc(2026, 6, 20, 22), true},
        {"Sydney, 19 December, 5:20", -33.87, 151.21, Utc(2026, 12, 18, 18, 20), false},
        {"Sydney, 19 December, 6:00", -33.87, 151.21, Utc(2026, 12, 18, 19), true},
        {"Quito, 19 December, 6:30", -0.22, -78.51, Utc(2026, 12, 19, 11, 30), true},
        {"Quito, 19 December, 18:45", -0.22, -78.51, Utc(2026, 12, 19, 23, 45), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SunIsUp(c.Latitude, c.Longitude, c.Moment), c.Up) << c.Where;
    }
    // Sunrise and sunset within a day, against the almanac's times, to a few minutes.
    const struct {
        const char* Where;
        double Latitude, Longitude;
        std::int64_t Midnight; // the local day's start, UTC
        std::optional<std::int64_t> Rise, Set;
        bool UpAllDay;
    } days[] = {
        {"Moscow, 19 December", 55.75, 37.62, Utc(2026, 12, 18, 21), Utc(2026, 12, 19, 5, 58),
         Utc(2026, 12, 19, 12, 57), false},
        {"Sydney, 19 December", -33.87, 151.21, Utc(2026, 12, 18, 13), Utc(2026, 12, 18, 18, 39),
         Utc(2026, 12, 19, 9, 3), false},
        {"Tromsø, 19 December", 69.65, 18.96, Utc(2026, 12, 18, 23), std::nullopt, std::nullopt,
         false},
        {"Tromsø, 21 June", 69.65, 18.96, Utc(2026, 6, 20, 22), std::nullopt, std::nullopt, true},
    };
    for (const auto& d : days) {
        const SunTimes sun =
            SunTimesBetween(d.Latitude, d.Longitude, d.Midnight, d.Midnight + 86400);
        ASSERT_EQ(sun.Rise.has_value(), d.Rise.has_value()) << d.Where;
        ASSERT_EQ(sun.Set.has_value(), d.Set.has_value()) << d.Where;
        if (d.Rise) {
            EXPECT_NEAR(static_cast<double>(*sun.Rise), static_cast<double>(*d.Rise), 4 * 60)
                << d.Where;
            EXPECT_NEAR(static_cast<double>(*sun.Set), static_cast<double>(*d.Set), 4 * 60)
                << d.Where;
        } else {
            EXPECT_EQ(sun.UpAtStart, d.UpAllDay) << d.Where;
        }
    }
    // At the equinox the sun stands near the zenith over the equator at noon.
    EXPECT_NEAR(SolarElevation(0, 0, Utc(2026, 3, 20, 12, 7)), 90, 1.0);
}

} // namespace
} // namespace nimbora::feeds
