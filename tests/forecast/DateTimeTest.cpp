/*
 * Checks the conversions between calendar fields, file times and a day count held as a double,
 * mostly through the formatted text, which shows minutes but no seconds.
 */
#include "forecast/DateTime.h"
#include "tests/support/ScopedEnv.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>

namespace nimbora {
namespace {

TEST(DateTime, FormatsDayCounts) {
    struct Case {
        TDateTime Value;
        const char* Text;
    };
    // Whole days count from 30.12.1899, and the fraction runs forward from midnight even below
    // zero: -1.25 is day -1, 29.12.1899, plus a quarter day, 06:00.
    const Case cases[] = {
        {0.0, "30.12.1899 00:00"},
        {1.5, "31.12.1899 12:00"},
        {-1.25, "29.12.1899 06:00"},
        {45000.0 + 23.0 / 24 + 59.0 / 1440, "15.03.2023 23:59"},
        {2.0 - 0.0001 / 86400, "01.01.1900 00:00"}, // rounds up to the next midnight
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDateTime(c.Value), c.Text) << c.Value;
    }
}

TEST(DateTime, EncodeAndFormatAgree) {
    EXPECT_EQ(EncodeDateTime(2026, 12, 18, 10, 42, 0), 46374.0 + 10.0 / 24 + 42.0 / 1440);
    // The 59 seconds are cut, not rounded up to 07:06.
    EXPECT_EQ(FormatDateTime(EncodeDateTime(2000, 2, 29, 7, 5, 59)), "29.02.2000 07:05");
    EXPECT_EQ(FormatDateTime(EncodeDateTime(1, 1, 1, 0, 0, 0)), "01.01.0001 00:00");
    EXPECT_EQ(FormatDateTime(EncodeDateTime(9999, 12, 31, 23, 59, 0)), "31.12.9999 23:59");
}

TEST(DateTime, RejectsValuesThatNameNoDate) {
    // The last two are one day outside the range: 2958465 is 31.12.9999 and -693593 is 01.01.0001.
    for (double v :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300,
          -1e300, 2958466.0, -693594.0}) {
        EXPECT_THROW(FormatDateTime(v), DateTimeError) << v;
    }
}

TEST(DateTime, LoadTimeIsLocalWithEvenSeconds) {
    {
        const test::ScopedEnv zone("TZ", std::string("UTC"));
        tzset();
        // 2021-06-01 12:34:57 UTC
        const TDateTime t = LoadTimeFromFileTime(1622550897);
        // The odd second 57 drops to 56.
        EXPECT_DOUBLE_EQ(t, EncodeDateTime(2021, 6, 1, 12, 34, 56));
    }
    {
        const test::ScopedEnv zone("TZ", std::string("Europe/Moscow")); // UTC+3, no summer time
        tzset();
        EXPECT_EQ(FormatDateTime(LoadTimeFromFileTime(1622550897)), "01.06.2021 15:34");
    }
    // Both scoped zones have ended, so the C library must read TZ again or later tests could keep
    // Moscow time.
    tzset();
}

} // namespace
} // namespace nimbora
