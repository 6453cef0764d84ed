/*
 * Computes how high the sun stands and, from that, when it rises and sets. SunTimesBetween samples
 * SunIsUp, which compares SolarElevation with a fixed limit, and narrows down each change between
 * two samples. Times are whole seconds since 1970 UTC throughout, and angles are degrees outside
 * and radians inside.
 */
#include "feeds/pages/SunPosition.h"

#include <algorithm>
#include <cmath>

namespace nimbora::feeds {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadians = kPi / 180.0;
constexpr std::int64_t kJ2000 = 946728000; // 2000-01-01 12:00 UTC

} // namespace

// The almanac's low-precision formulas for the sun: ecliptic longitude from the mean anomaly,
// then declination and right ascension, and the hour angle from sidereal time.
double SolarElevation(double latitude, double longitude, std::int64_t utcSeconds) {
    const double d = static_cast<double>(utcSeconds - kJ2000) / 86400.0;
    const double g = (357.529 + 0.98560028 * d) * kRadians;
    const double q = 280.459 + 0.98564736 * d;
    const double l = (q + 1.915 * std::sin(g) + 0.020 * std::sin(2 * g)) * kRadians;
    const double e = (23.439 - 0.00000036 * d) * kRadians;
    // atan2 keeps the quadrant, which a plain arctangent of the quotient would lose.
    const double rightAscension = std::atan2(std::cos(e) * std::sin(l), std::cos(l));
    const double declination = std::asin(std::sin(e) * std::sin(l));
    // East longitudes are positive. The angle grows by many turns and is not reduced, since only
    // its cosine is used.
    const double siderealDegrees = 280.46061837 + 360.98564736629 * d + longitude;
    const double hourAngle = siderealDegrees * kRadians - rightAscension;
    const double phi = latitude * kRadians;
    const double sinElevation = std::sin(phi) * std::sin(declination) +
                                std::cos(phi) * std::cos(declination) * std::cos(hourAngle);
    // Rounding can push the sine just past 1, where asin would give NaN; hence the clamp.
    return std::asin(std::fmax(-1.0, std::fmin(1.0, sinElevation))) / kRadians;
}

SunTimes SunTimesBetween(double latitude, double longitude, std::int64_t from, std::int64_t to) {
    constexpr std::int64_t kStep = 600;
    SunTimes times;
    times.UpAtStart = SunIsUp(latitude, longitude, from);
    bool up = times.UpAtStart;
    for (std::int64_t t = from; t < to;) {
        // The last step is cut short so that no sample lies beyond the end.
        const std::int64_t next = std::min(t + kStep, to);
        const bool upNext = SunIsUp(latitude, longitude, next);
        if (upNext != up) {
            // The change lies in (t, next]: halve the gap down to a minute.
            std::int64_t low = t;
            std::int64_t high = next;
            // low keeps the old state and high the new one. A full step of 600 seconds shrinks to
            // 300, 150, 75 and then 37 or 38.
            while (high - low > 60) {
                const std::int64_t middle = low + (high - low) / 2;
                (SunIsUp(latitude, longitude, middle) == up ? low : high) = middle;
            }
            auto& when = upNext ? times.Rise : times.Set;
            // Only the first rise and the first set are kept.
            if (!when) {
                when = high;
            }
            up = upNext;
        }
        t = next;
    }
    return times;
}

} // namespace nimbora::feeds
