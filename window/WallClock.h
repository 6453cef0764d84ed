#pragma once
// The shell's wall clock as the windows read it: UTC milliseconds since 1970, and a moment
// as the local time of day for the texts a person reads.
//
// Threads: the user-interface thread (the shell's clock is read there).

#include <cstdint>
#include <string>

namespace nimbora {

// GetSystemTime as milliseconds since 1970-01-01 UTC.
std::int64_t WallMilliseconds();
// HH:MM of the local time (the TZ of the process) at `utcMilliseconds`.
std::string LocalClockText(std::int64_t utcMilliseconds);

} // namespace nimbora
