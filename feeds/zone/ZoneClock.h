#pragma once
// The local time of a town from its zone name, by the system's time-zone database (through
// GLib): a period starts at the town's own midnight, across daylight-saving changes and
// offsets of any minutes. A clock is immutable once made: any thread may read one, also one
// shared between threads.

#include "feeds/zone/ZoneCache.h"

#include <cstdint>
#include <memory>
#include <string>

namespace nimbora::feeds {

struct LocalTime {
    int Year = 1970;
    int Month = 1;              // 1 to 12
    int Day = 1;                // 1 to 31
    int Hour = 0;               // 0 to 23
    int Minute = 0;             // 0 to 59
    int Weekday = 4;            // 1 Monday to 7 Sunday
    std::int32_t Offset = 0;    // seconds east of UTC in force
    std::int64_t DayNumber = 0; // days since 1970-01-01 of the local date, to compare dates
};

// The date and time at t (seconds since 1970) with the offset added, floored: a moment
// before 1970 falls on the day before, never on a negative hour.
LocalTime ClockAt(std::int64_t t, std::int32_t offset);

class ZoneClock {
public:
    // A zone name the database does not hold, or one that is no plain zone name (a path, a
    // rule such as "UTC+3"), takes fallbackOffset (seconds east of UTC) instead; Known() then
    // says false.
    // The zone's file is read once per process and kept (see ZoneCache.h): a clock costs a
    // lookup, not a read.
    explicit ZoneClock(const std::string& zone, std::int32_t fallbackOffset = 0);

    bool Known() const { return zone_ != nullptr; }
    // The local date and time of a moment, seconds since 1970 UTC.
    LocalTime At(std::int64_t utcSeconds) const;

private:
    std::shared_ptr<const OpenZone> zone_;
    std::int32_t fallbackOffset_ = 0;
};

} // namespace nimbora::feeds
