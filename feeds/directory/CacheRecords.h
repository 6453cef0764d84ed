#pragma once
// The service's cache files as text: a town in one language, and an hourly forecast. Read
// strictly, so that a damaged or foreign file counts as missing. Pure functions: any thread.

#include "feeds/model/HourlyForecast.h"

#include <optional>
#include <string>
#include <string_view>

namespace nimbora::feeds {

std::string WriteTownRecord(const TownInfo& town, const std::string& language);
std::optional<TownInfo> ReadTownRecord(std::string_view text, std::int64_t id,
                                       const std::string& language);

std::string WriteForecastRecord(const HourlyForecast& forecast);
std::optional<HourlyForecast> ReadForecastRecord(std::string_view text, std::int64_t id);

// File names: "town-ID-LANG.json" and "forecast-ID.json".
std::string TownRecordName(std::int64_t id, const std::string& language);
std::string ForecastRecordName(std::int64_t id);

} // namespace nimbora::feeds
