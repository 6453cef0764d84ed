#pragma once
// The parsed feed of one town and its four forecast periods.
//
// Threads: plain values, not locked. A record is used by its owner's thread (a window's by
// the user-interface thread); a refresh thread fills only its own, to judge a download.

#include "forecast/DateTime.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace nimbora {

// One forecast period. A value the feed lacks or that cannot be read is -1.
struct TForecast {
    std::int32_t Day = 0;
    std::int32_t Month = 0;
    std::int32_t Year = 0;
    std::int32_t Hour = 0;
    std::int32_t Weekday = 0; // 1 = Sunday .. 7 = Saturday
    std::int32_t Tod = 0;     // 0 night, 1 morning, 2 day, 3 evening
    std::int32_t Cloudiness = 0;
    std::int32_t Precipitation = 0;
    std::int32_t RPower = 0;
    std::int32_t SPower = 0;
    std::int32_t PressureMax = 0;
    std::int32_t PressureMin = 0;
    std::int32_t TemperatureMax = 0;
    std::int32_t TemperatureMin = 0;
    std::int32_t WindMax = 0;
    std::int32_t WindMin = 0;
    std::int32_t WindDirection = 0; // 0 north, clockwise in steps of 45 degrees
    std::int32_t RelWet = 0;
    std::uint8_t Icon = 0;      // picture number 0..9
    std::uint8_t Condition = 0; // index into ConditionTexts

    friend bool operator==(const TForecast&, const TForecast&) = default;
};

// The forecast of one town. DayPeriod and NightPeriod are indices into Periods rather than
// pointers, so that a copy of the record refers into its own Periods.
struct TForecasts {
    std::string Town; // still URL-encoded, as the feed gives it
    // Town decoded once, in the bytes the build's windows draw (forecast/TownName.h); empty
    // and TownError saying why when Town cannot be decoded.
    std::string ShownTown;
    std::string TownError;
    std::optional<int> DayPeriod;
    std::optional<int> NightPeriod;
    std::array<TForecast, 4> Periods{};
    TDateTime Loaded = 0;

    const TForecast* DayForecast() const { return PeriodAt(DayPeriod); }
    const TForecast* NightForecast() const { return PeriodAt(NightPeriod); }

    friend bool operator==(const TForecasts&, const TForecasts&) = default;

private:
    const TForecast* PeriodAt(const std::optional<int>& index) const {
        if (!index || *index < 0 || *index >= static_cast<int>(Periods.size())) {
            return nullptr;
        }
        return &Periods[static_cast<std::size_t>(*index)];
    }
};

} // namespace nimbora
