#pragma once
// Local time of a town from the time-zone database (through GLib), so that a period starts
// at the town's own midnight, across daylight-saving changes and offsets of any minutes.
// Any thread: GLib's zone objects are immutable and its zone cache is locked.

#include <cstdint>
#include <string>

namespace nimbora::feeds {

struct LocalTime {
    int Year = 1970;
    int Month = 1;           // 1 to 12
    int Day = 1;             // 1 to 31
    int Hour = 0;            // 0 to 23
    int Minute = 0;          // 0 to 59
    int Weekday = 5;         // 1 Sunday to 7 Saturday
    std::int32_t Offset = 0; // seconds east of UTC in force

    // Days since 1970-01-01 of the local date, to step from one date to the next.
    std::int64_t DayNumber() const;
};

// The local time at t (seconds since 1970 UTC) in the zone ("Asia/Kathmandu"); a zone that
// the database does not know, or an empty one, takes fallbackOffset instead.
LocalTime ToLocalTime(const std::string& zone, std::int32_t fallbackOffset, std::int64_t t);

// Whether the time-zone database knows the zone.
bool KnownZone(const std::string& zone);

} // namespace nimbora::feeds
