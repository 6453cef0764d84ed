#pragma once
// What an hour of a forecast can be: its time within the years a provider serves, and values
// that weather on this planet can have. The providers' readers and the cache's reader refuse
// a forecast with any other hour, so that no number is wrapped, clamped or made up on its way
// to a feed or a page. Pure functions: any thread.

#include "feeds/model/HourlyForecast.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace nimbora::feeds {

// Hours from 2000-01-01 up to 2100-01-01 UTC: a forecast (or a kept one) lies within them,
// and the clock's arithmetic never meets the far past or an overflow.
inline constexpr std::int64_t kEarliestHour = 946684800;
inline constexpr std::int64_t kLatestHour = 4102444800;

// The WMO weather interpretation codes that a forecast's hour can carry.
inline bool IsWmoWeatherCode(int code) {
    switch (code) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 45:
    case 48:
    case 51:
    case 53:
    case 55:
    case 56:
    case 57:
    case 61:
    case 63:
    case 65:
    case 66:
    case 67:
    case 71:
    case 73:
    case 75:
    case 77:
    case 80:
    case 81:
    case 82:
    case 85:
    case 86:
    case 95:
    case 96:
    case 99:
        return true;
    default:
        return false;
    }
}

// Why the hour cannot be real ("a temperature of 3e+09 °C"), or empty when it can.
inline std::string ImplausibleHour(const HourlySample& hour) {
    if (hour.Time < kEarliestHour || hour.Time >= kLatestHour) {
        return "an hour at " + std::to_string(hour.Time) + " s, outside 2000 to 2100";
    }
    struct Bound {
        const std::optional<double>& Value;
        double Low, High;
        const char* What;
        const char* Unit;
    };
    const Bound bounds[] = {
        {hour.Temperature, -100, 70, "temperature", " °C"},
        {hour.ApparentTemperature, -100, 70, "felt temperature", " °C"},
        {hour.PressureHpa, 850, 1100, "pressure", " hPa"},
        {hour.WindSpeed, 0, 120, "wind speed", " m/s"},
        {hour.WindDirection, 0, 360, "wind direction", "°"},
        {hour.Humidity, 0, 100, "humidity", " %"},
        {hour.CloudCover, 0, 100, "cloud cover", " %"},
        {hour.Precipitation, 0, 1000, "precipitation", " mm"},
        {hour.PrecipitationProbability, 0, 100, "precipitation probability", " %"},
    };
    for (const Bound& b : bounds) {
        // Written so that NaN fails too.
        if (b.Value && !(*b.Value >= b.Low && *b.Value <= b.High)) {
            char number[32];
            std::snprintf(number, sizeof number, "%g", *b.Value);
            return std::string("a ") + b.What + " of " + number + b.Unit;
        }
    }
    if (hour.WeatherCode && !IsWmoWeatherCode(*hour.WeatherCode)) {
        return "a weather code " + std::to_string(*hour.WeatherCode) + " that WMO does not define";
    }
    return {};
}

} // namespace nimbora::feeds
