#include "feeds/pages/SunPosition.h"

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
    const double rightAscension = std::atan2(std::cos(e) * std::sin(l), std::cos(l));
    const double declination = std::asin(std::sin(e) * std::sin(l));
    const double siderealDegrees = 280.46061837 + 360.98564736629 * d + longitude;
    const double hourAngle = siderealDegrees * kRadians - rightAscension;
    const double phi = latitude * kRadians;
    const double sinElevation = std::sin(phi) * std::sin(declination) +
                                std::cos(phi) * std::cos(declination) * std::cos(hourAngle);
    return std::asin(std::fmax(-1.0, std::fmin(1.0, sinElevation))) / kRadians;
}

} // namespace nimbora::feeds
