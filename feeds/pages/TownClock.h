#pragma once
// The local time of a town from its IANA zone name, by the system's time-zone database.
// A clock is immutable once made: any thread may read one, also one shared between threads.

#include <cstdint>
#include <memory>
#include <string>

namespace nimbora::feeds {

struct LocalTime {
    int Year = 1970;
    int Month = 1;   // 1 to 12
    int Day = 1;     // 1 to 31
    int Weekday = 4; // 1 Monday to 7 Sunday
    int Hour = 0;
    int Minute = 0;
    std::int64_t DayNumber = 0; // days since 1970-01-01 of the local date, to compare dates
};

class TownClock {
public:
    // A zone name the database does not hold, or one that is no plain zone name (a path, a
    // rule such as "UTC+3"), gives UTC; Known() then says false.
    explicit TownClock(const std::string& zone);
    ~TownClock();
    TownClock(const TownClock&) = delete;
    TownClock& operator=(const TownClock&) = delete;

    bool Known() const { return known_; }
    // The local date and time of a moment, seconds since 1970 UTC.
    LocalTime At(std::int64_t utcSeconds) const;

private:
    struct Zone;
    std::unique_ptr<Zone> zone_;
    bool known_ = false;
};

} // namespace nimbora::feeds
