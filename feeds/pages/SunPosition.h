#pragma once
// Whether the sun is up at a place and moment, so that an hour's icon shows the sun or the
// moon as the sky there does (a December morning in Moscow is dark at 8, a June night in
// Tromsø is not). Pure function: any thread may call it.

#include <cstdint>
#include <optional>

namespace nimbora::feeds {

// The sun's elevation above the horizon in degrees, to within a fraction of a degree.
double SolarElevation(double latitude, double longitude, std::int64_t utcSeconds);

// The sun's upper edge above the horizon, with the usual allowance for refraction.
inline bool SunIsUp(double latitude, double longitude, std::int64_t utcSeconds) {
    return SolarElevation(latitude, longitude, utcSeconds) > -0.833;
}

struct SunTimes {
    std::optional<std::int64_t> Rise; // seconds since 1970 UTC, to the minute
    std::optional<std::int64_t> Set;
    bool UpAtStart = false; // without rise and set: up all day, or down all day
};

// When the sun rises and sets within [from, to) (a local day), found by stepping through it.
SunTimes SunTimesBetween(double latitude, double longitude, std::int64_t from, std::int64_t to);

} // namespace nimbora::feeds
