// Local time of a town from its zone: offsets of any minutes, clock changes, zones the
// database lacks, moments before 1970; the kept zones, bounded and shared between threads.

#include "feeds/zone/ZoneClock.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace nimbora::feeds {
namespace {

// Seconds since 1970 of a UTC date and time.
std::int64_t Utc(int year, unsigned month, unsigned day, int hour, int minute = 0) {
    using namespace std::chrono;
    const sys_days date =
        year_month_day{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    return date.time_since_epoch().count() * 86400LL + hour * 3600 + minute * 60;
}

TEST(ZoneClock, LocalTimesOfZones) {
    const struct {
        const char* Zone;
        std::int32_t Fallback;
        std::int64_t Moment;
        int Year, Month, Day, Hour, Minute, Weekday; // weekday 1 Monday to 7 Sunday
        std::int32_t Offset;
    } cases[] = {
        {"Europe/Moscow", 0, Utc(2026, 12, 18, 21), 2026, 12, 19, 0, 0, 6, 10800},
        {"Asia/Kathmandu", 0, Utc(2026, 12, 19, 0), 2026, 12, 19, 5, 45, 6, 20700},
        {"America/St_Johns", 0, Utc(2026, 12, 19, 2), 2026, 12, 18, 22, 30, 5, -12600},
        {"America/New_York", 0, Utc(2026, 3, 8, 6, 59), 2026, 3, 8, 1, 59, 7, -18000},
        {"America/New_York", 0, Utc(2026, 3, 8, 7, 0), 2026, 3, 8, 3, 0, 7, -14400},
        {"Australia/Sydney", 0, Utc(2026, 12, 19, 12), 2026, 12, 19, 23, 0, 6, 39600},
        {"Pacific/Kiritimati", 0, Utc(2026, 12, 19, 11), 2026, 12, 20, 1, 0, 7, 50400},
        // The year turns in the zone before it turns in UTC.
        {"Asia/Tokyo", 0, Utc(2026, 12, 31, 15), 2027, 1, 1, 0, 0, 5, 32400},
        // A zone the database lacks, a path and a rule take the fallback offset.
        {"No/Such_Zone", 0, Utc(2026, 12, 19, 11), 2026, 12, 19, 11, 0, 6, 0},
        {"No/Such_Zone", 20700, Utc(2026, 12, 19, 0), 2026, 12, 19, 5, 45, 6, 20700},
        {"../../etc/passwd", 3600, Utc(2026, 12, 19, 0), 2026, 12, 19, 1, 0, 6, 3600},
        {"UTC+3", -3600, Utc(2026, 12, 19, 0), 2026, 12, 18, 23, 0, 5, -3600},
        // Before 1970 the day is floored: 31 December 1969, 23:00, a Wednesday.
        {"UTC", 0, -3600, 1969, 12, 31, 23, 0, 3, 0},
        {"Etc/GMT+12", 0, 0, 1969, 12, 31, 12, 0, 3, -43200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Zone) + " at " + std::to_string(c.Moment));
        const ZoneClock clock(c.Zone, c.Fallback);
        const LocalTime t = clock.At(c.Moment);
        EXPECT_EQ(t.Year, c.Year);
        EXPECT_EQ(t.Month, c.Month);
        EXPECT_EQ(t.Day, c.Day);
        EXPECT_EQ(t.Hour, c.Hour);
        EXPECT_EQ(t.Minute, c.Minute);
        EXPECT_EQ(t.Weekday, c.Weekday);
        EXPECT_EQ(t.Offset, c.Offset);
        using namespace std::chrono;
        const sys_days date = year_month_day{std::chrono::year(c.Year), std::chrono::month(c.Month),
                                             std::chrono::day(c.Day)};
        EXPECT_EQ(t.DayNumber, date.time_since_epoch().count());
    }
    EXPECT_FALSE(ZoneClock("No/Such_Zone").Known());
    EXPECT_FALSE(ZoneClock("/usr/share/zoneinfo/UTC").Known());
    EXPECT_TRUE(ZoneClock("Asia/Kathmandu").Known());
}

TEST(ZoneClock, KeptZonesStayBoundedAndAgreeAcrossThreads) {
    // A stream of names the database lacks fills the cache to its bound, never past it, and
    // the zones pushed out open again when asked.
    for (std::size_t i = 0; i < kZoneCacheSize + 50; ++i) {
        EXPECT_FALSE(ZoneClock("No/Zone_" + std::to_string(i)).Known());
    }
    EXPECT_EQ(ZonesHeld(), kZoneCacheSize);

    const char* zones[] = {"Europe/Berlin", "Asia/Kathmandu", "America/New_York", "No/Such_Zone"};
    const std::int64_t moment = Utc(2026, 10, 25, 0, 30); // Berlin's clocks go back at 01:00 UTC
    std::vector<LocalTime> expected;
    for (const char* zone : zones) {
        expected.push_back(ZoneClock(zone).At(moment + 3600));
    }
    EXPECT_EQ(expected[0].Hour, 2);
    EXPECT_EQ(expected[0].Offset, 3600);
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                const std::size_t z = static_cast<std::size_t>(t + round) % std::size(zones);
                const LocalTime got = ZoneClock(zones[z]).At(moment + 3600);
                if (got.Hour != expected[z].Hour || got.Minute != expected[z].Minute ||
                    got.Offset != expected[z].Offset) {
                    ++wrong[static_cast<std::size_t>(t)];
                }
                // Names that push the shared zones out while other threads read them.
                ZoneClock("No/Churn_" + std::to_string(t * 1000 + round));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
    EXPECT_LE(ZonesHeld(), kZoneCacheSize);
}

} // namespace
} // namespace nimbora::feeds
