/*
 * Converts whole feed values into the chosen units and translates unit choices to and from stored
 * numbers and query text. The linear conversions share RoundedQuotient, which works on 64-bit
 * integers scaled by a constant factor. The name tables serve both directions of the query text,
 * so a text written by UnitsQueryText reads back through ParseUnitsQueryText as the same units.
 */
#include "forecast/Units.h"

#include <algorithm>
#include <cstdlib>

namespace nimbora {
namespace {

// numerator / denominator (denominator > 0), rounded half away from zero.
std::int64_t RoundedQuotient(std::int64_t numerator, std::int64_t denominator) {
    // Division truncates toward zero and the remainder takes the numerator's sign, so the
    // correction must follow that sign: -7 / 2 gives -3 with remainder -1, and 2 * 1 >= 2 moves it
    // to -4.
    const std::int64_t quotient = numerator / denominator;
    const std::int64_t remainder = numerator % denominator;
    if (2 * std::llabs(remainder) >= denominator) {
        return quotient + (numerator < 0 ? -1 : 1);
    }
    return quotient;
}

// The order in these three tables must match the enum values: an enum value is used as an index
// when writing, and a found index becomes an enum value when reading.
constexpr std::string_view kTempNames[kTempUnitCount] = {"c", "f"};
constexpr std::string_view kWindNames[kWindUnitCount] = {"ms", "kmh", "mph", "kn"};
constexpr std::string_view kPressureNames[kPressureUnitCount] = {"mmhg", "hpa", "inhg"};

// The index of the name in names, compared without regard to case; -1 when none.
template <std::size_t N>
std::int32_t IndexOfName(const std::string_view (&names)[N], std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i].size() == name.size() &&
            std::equal(name.begin(), name.end(), names[i].begin(), [](char a, char b) {
                // Only the caller's letters are folded, so the table names have to stay lower
                // case.
                return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
            })) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

} // namespace

TUnits UnitsFromSettings(std::int64_t temp, std::int64_t wind, std::int64_t pressure) {
    const auto inRange = [](std::int64_t value, std::int32_t count) {
        // The range is checked at 64 bits before narrowing; otherwise a large stored value could
        // wrap into a valid choice.
        return value >= 0 && value < count ? static_cast<std::int32_t>(value) : 0;
    };
    return TUnits{static_cast<TempUnit>(inRange(temp, kTempUnitCount)),
                  static_cast<WindUnit>(inRange(wind, kWindUnitCount)),
                  static_cast<PressureUnit>(inRange(pressure, kPressureUnitCount))};
}

std::int64_t ConvertTemperature(std::int32_t celsius, TempUnit unit) {
    if (unit == TempUnit::Fahrenheit) {
        // For 21 °C this is 349 / 5, that is 69 with remainder 4, rounded to 70.
        return RoundedQuotient(std::int64_t{celsius} * 9 + 160, 5); // C x 9/5 + 32
    }
    return celsius;
}

std::int64_t ConvertWind(std::int32_t metresPerSecond, WindUnit unit) {
    const std::int64_t v = metresPerSecond;
    if (v < 0) {
        return v;
    }
    switch (unit) {
    case WindUnit::KilometresPerHour:
        return RoundedQuotient(v * 36, 10);
    case WindUnit::MilesPerHour:
        return RoundedQuotient(v * 223694, 100000);
    case WindUnit::Knots:
        return RoundedQuotient(v * 194384, 100000);
    case WindUnit::MetresPerSecond:
        break;
    }
    return v;
}

std::string ConvertedPressureText(std::int32_t millimetres, PressureUnit unit) {
    const std::int64_t p = millimetres;
    if (p < 0 || unit == PressureUnit::MillimetresOfMercury) {
        return std::to_string(p);
    }
    if (unit == PressureUnit::Hectopascals) {
        // 760 mm gives 101324720 / 100000, rounded to 1013.
        return std::to_string(RoundedQuotient(p * 133322, 100000));
    }
    // mm / 25.4 in hundredths of an inch: mm x 100 / 25.4 = mm x 500 / 127.
    const std::int64_t hundredths = RoundedQuotient(p * 500, 127);
    // The padding keeps two decimals: 764 mm gives 3008 hundredths, whose cents are 8, so the text
    // is "30.08" and not "30.8".
    const std::int64_t cents = hundredths % 100;
    return std::to_string(hundredths / 100) + (cents < 10 ? ".0" : ".") + std::to_string(cents);
}

std::string UnitsQueryText(const TUnits& units) {
    const auto name = [](const auto& names, auto unit) {
        // A negative enum value becomes a huge index here, so the single comparison below sends
        // values on either side of the range to the first name.
        const auto index = static_cast<std::size_t>(unit);
        return std::string(names[index < std::size(names) ? index : 0]);
    };
    return name(kTempNames, units.Temp) + "," + name(kWindNames, units.Wind) + "," +
           name(kPressureNames, units.Pressure);
}

std::optional<TUnits> ParseUnitsQueryText(std::string_view text) {
    const std::size_t first = text.find(',');
    // A missing first comma carries npos into second, so one test rejects texts with no comma or
    // just one.
    const std::size_t second = first == std::string_view::npos ? first : text.find(',', first + 1);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    const std::int32_t temp = IndexOfName(kTempNames, text.substr(0, first));
    const std::int32_t wind = IndexOfName(kWindNames, text.substr(first + 1, second - first - 1));
    // The last part runs to the end of the text, so a third comma stays inside it and matches no
    // name.
    const std::int32_t pressure = IndexOfName(kPressureNames, text.substr(second + 1));
    if (temp < 0 || wind < 0 || pressure < 0) {
        return std::nullopt;
    }
    return UnitsFromSettings(temp, wind, pressure);
}

} // namespace nimbora
