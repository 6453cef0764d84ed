/*
 * Converts between calendar dates and day counts from 1899-12-30, passing through counts from
 * 1970-01-01 that kEpochOffset shifts. EncodeDateTime builds the value, with LoadTimeFromFileTime
 * feeding it local time; FormatDateTime checks the range, splits day from time and goes back
 * through CivilFromDays. Below zero the whole part carries the sign and the fraction is a
 * magnitude, which both directions must treat alike.
 */
#include "forecast/DateTime.h"

#include <cmath>
#include <cstdio>

namespace nimbora {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years start in March here, so a leap day falls at the year's end and month offsets stay
    // fixed; January and February belong to the year before.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

struct CivilDate {
    long long Year;
    unsigned Month;
    unsigned Day;
};

CivilDate CivilFromDays(long long z) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out leap days before dividing: for doe 146096, the last day of a 400-year cycle,
    // (146096 - 100 + 4 - 1) / 365 gives 399, not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<long long>(yoe) + era * 400 + (m <= 2), m, d};
}

// Must stay ahead of the two bounds below, which read it while being initialised in order of
// definition.
const long long kEpochOffset = DaysFromCivil(1899, 12, 30); // days 1970-01-01 lies after
constexpr long long kMsPerDay = 86400000;
// 0001-01-01 and 9999-12-31 as day counts.
const double kMinDay = static_cast<double>(DaysFromCivil(1, 1, 1) - kEpochOffset);
// Exclusive, so that a time on 9999-12-31 still passes the range check.
const double kMaxDay = static_cast<double>(DaysFromCivil(9999, 12, 31) - kEpochOffset) + 1;

} // namespace

// 1899-12-29 06:00 is day -1 with a quarter day, written -1.25.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
    const long long days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
        kEpochOffset;
    const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // Before the epoch the fraction still counts forward from midnight.
    return days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
}

TDateTime LoadTimeFromFileTime(std::time_t t) {
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) {
        throw DateTimeError("File time cannot be converted");
    }
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, local.tm_sec & ~1);
}

std::string FormatDateTime(TDateTime value) {
    if (!std::isfinite(value) || value < kMinDay || value >= kMaxDay) {
        throw DateTimeError("Invalid date-time value");
    }
    long long days = static_cast<long long>(std::trunc(value));
    // Rounding keeps a fraction stored slightly low from showing the minute before.
    long long ms = std::llround(std::fabs(value - std::trunc(value)) * kMsPerDay);
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        days += value >= 0 ? 1 : -1;
    }
    const CivilDate date = CivilFromDays(days + kEpochOffset);
    const int minutes = static_cast<int>(ms / 60000);
    char text[64];
    std::snprintf(text, sizeof text, "%02u.%02u.%04d %02d:%02d", date.Day, date.Month,
                  static_cast<int>(date.Year), minutes / 60, minutes % 60);
    return text;
}

} // namespace nimbora
