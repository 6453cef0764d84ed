#pragma once
// The shell's clock: milliseconds since the shell started (timers, tick count) and the UTC
// wall time. A real clock follows the system (its wall time jumps where the system's does,
// after a suspend too); a manual clock moves only when told, its wall time with its count,
// so that scripts and tests are deterministic.
//
// Threads: a Clock is not locked; the window system's is used on its user-interface thread.
// The calendar functions are safe from any thread.

#include "host/SystemServices.h"

#include <cstdint>

namespace nimbora::shell {

enum class ClockMode { Real, Manual };

class Clock {
public:
    explicit Clock(ClockMode mode);

    ClockMode Mode() const { return mode_; }
    // Milliseconds since the clock was made.
    std::uint64_t Now() const;
    // Manual clock: moves to `ms` (never backwards). Ignored by a real clock.
    void AdvanceTo(std::uint64_t ms);

    // UTC as milliseconds since 1970-01-01.
    std::int64_t UtcMilliseconds() const;
    // Sets the wall time; the millisecond count (timers) does not jump.
    void SetUtcMilliseconds(std::int64_t ms);

private:
    ClockMode mode_;
    std::int64_t startMicroseconds_; // monotonic, real mode
    std::uint64_t manualNow_ = 0;
    std::int64_t utcAtZero_;      // manual mode: UTC milliseconds when now() was 0
    std::int64_t realOffset_ = 0; // real mode: set time minus the system's
};

// Calendar fields of a UTC millisecond count; years outside 1601 to 30827 are clamped.
SYSTEMTIME SystemTimeFromUtc(std::int64_t ms);
// Milliseconds since 1970 of a UTC calendar time (no range checks beyond the arithmetic).
std::int64_t UtcFromCivil(int year, int month, int day, int hour, int minute, int second);

} // namespace nimbora::shell
