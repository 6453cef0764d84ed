/*
 * Keeps a millisecond count and a UTC wall time, and converts between UTC milliseconds and
 * calendar fields. In manual mode the wall time is utcAtZero_ plus Now(), so AdvanceTo moves both;
 * in real mode it is read from the system and shifted by realOffset_. Setting the wall time
 * changes only these offsets. The conversions use no clock state: they go through day counts from
 * 1970-01-01 and handle the time of day apart.
 */
#include "shell/veskelex/Clock.h"

#include <glib.h>

namespace nimbora::shell {

Clock::Clock(ClockMode mode)
    : mode_(mode), startMicroseconds_(g_get_monotonic_time()),
      utcAtZero_(g_get_real_time() / 1000) {}

std::uint64_t Clock::Now() const {
    if (mode_ == ClockMode::Manual) {
        return manualNow_;
    }
    return static_cast<std::uint64_t>((g_get_monotonic_time() - startMicroseconds_) / 1000);
}

void Clock::AdvanceTo(std::uint64_t ms) {
    if (mode_ == ClockMode::Manual && ms > manualNow_) {
        manualNow_ = ms;
    }
}

std::int64_t Clock::UtcMilliseconds() const {
    if (mode_ == ClockMode::Real) {
        // The system's wall clock itself: the monotonic count stands still while the
        // computer sleeps, so the time after a resume must not be derived from it.
        return g_get_real_time() / 1000 + realOffset_;
    }
    return utcAtZero_ + static_cast<std::int64_t>(Now());
}

void Clock::SetUtcMilliseconds(std::int64_t ms) {
    if (mode_ == ClockMode::Real) {
        realOffset_ = ms - g_get_real_time() / 1000;
        return;
    }
    // Works back to the wall time at count 0: setting 10000 when Now() is 4000 stores 6000, and
    // reading adds the 4000 again.
    utcAtZero_ = ms - static_cast<std::int64_t>(Now());
}

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months of the year before, so that a leap day comes last in
    // its year and one formula gives every month's start.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

} // namespace

std::int64_t UtcFromCivil(int year, int month, int day, int hour, int minute, int second) {
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return ((days * 24 + hour) * 60 + minute) * 60000 + std::int64_t{second} * 1000;
}

SYSTEMTIME SystemTimeFromUtc(std::int64_t ms) {
    const std::int64_t lowest = UtcFromCivil(1601, 1, 1, 0, 0, 0);
    const std::int64_t highest = UtcFromCivil(30827, 12, 31, 23, 59, 59) + 999;
    ms = ms < lowest ? lowest : ms > highest ? highest : ms;
    std::int64_t days = ms / 86400000;
    std::int64_t rest = ms % 86400000;
    // Division truncates towards zero, so times before 1970 need a borrow: -1 ms gives day 0 and
    // rest -1, which become day -1 and rest 86399999 (23:59:59.999).
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(days, year, month, day);
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    // The remainder lies between -6 and 6, and adding 11 keeps it positive: day 0 gives 4, day -1
    // gives 3, with Sunday as 0.
    t.wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    t.wHour = static_cast<WORD>(rest / 3600000);
    t.wMinute = static_cast<WORD>(rest / 60000 % 60);
    t.wSecond = static_cast<WORD>(rest / 1000 % 60);
    t.wMilliseconds = static_cast<WORD>(rest % 1000);
    return t;
}

} // namespace nimbora::shell
