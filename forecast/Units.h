#pragma once
// The units the plug-in writes its numbers in, and the conversions from the feed's units
// (°C, m/s, mm Hg), which never change. Every conversion is exact integer arithmetic,
// rounded half away from zero, so a value at either end of the feed's range converts without
// overflow or a wrong sign.
//
// Threads: any thread; pure functions.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nimbora {

// The stored values of the settings TempUnit, WindUnit and PressureUnit; 0 is the feed's.
enum class TempUnit : std::int32_t { Celsius = 0, Fahrenheit = 1 };
enum class WindUnit : std::int32_t {
    MetresPerSecond = 0,
    KilometresPerHour = 1,
    MilesPerHour = 2,
    Knots = 3
};
enum class PressureUnit : std::int32_t {
    MillimetresOfMercury = 0,
    Hectopascals = 1,
    InchesOfMercury = 2
};

inline constexpr std::int32_t kTempUnitCount = 2;
inline constexpr std::int32_t kWindUnitCount = 4;
inline constexpr std::int32_t kPressureUnitCount = 3;

struct TUnits {
    TempUnit Temp = TempUnit::Celsius;
    WindUnit Wind = WindUnit::MetresPerSecond;
    PressureUnit Pressure = PressureUnit::MillimetresOfMercury;

    friend bool operator==(const TUnits&, const TUnits&) = default;
};

// The units of three stored values; a value outside its unit's range is 0, the feed's unit.
TUnits UnitsFromSettings(std::int64_t temp, std::int64_t wind, std::int64_t pressure);

// A temperature of the feed (°C) in the unit.
std::int64_t ConvertTemperature(std::int32_t celsius, TempUnit unit);
// A wind speed of the feed (m/s) in the unit. A negative speed is what a missing value reads
// (-1): it stays as it is, so that it still reads as missing.
std::int64_t ConvertWind(std::int32_t metresPerSecond, WindUnit unit);
// A pressure of the feed (mm Hg) as written in the unit: a whole number, or for inHg two
// decimals ("29.92"). A negative pressure (a missing value) stays as it is.
std::string ConvertedPressureText(std::int32_t millimetres, PressureUnit unit);

// The units as a detail page's query takes them and `--units` of the command: three names
// joined by commas, temperature first ("f,mph,inhg"). Names: c, f; ms, kmh, mph, kn; mmhg,
// hpa, inhg.
std::string UnitsQueryText(const TUnits& units);
// The units of such a text (names in any case), or nothing when it is not three known names.
std::optional<TUnits> ParseUnitsQueryText(std::string_view text);

} // namespace nimbora
