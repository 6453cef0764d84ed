#pragma once
// Open-Meteo's JSON answers read into the service's model, strictly: an answer that lacks
// what a forecast needs is refused rather than filled in. Pure functions: any thread.

#include "feeds/model/WeatherProvider.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>

namespace nimbora::feeds {

// The hourly variables asked for, in the forecast API's names.
extern const char* const kOpenMeteoHourly;

// A forecast answer (timeformat=unixtime) for the town. Failed when the body is not JSON,
// lacks the "hourly" arrays or their times, has arrays of unequal length, times that do not
// step by one hour, or fewer than a day of hours. Values may be null.
ProviderAnswer<HourlyForecast> ReadForecastAnswer(std::string_view body, const TownInfo& town,
                                                  std::int64_t fetchedAt);

// One location of the geocoding API (an element of "results", or the answer of /v1/get).
// Failed when the id, name or coordinates are missing or out of range.
ProviderAnswer<TownInfo> ReadTown(const nlohmann::json& location);

// The answer of /v1/get for the id.
ProviderAnswer<TownInfo> ReadTownAnswer(std::string_view body, std::int64_t id);

// The answer of /v1/search: no "results" at all means no match.
ProviderAnswer<std::vector<TownInfo>> ReadSearchAnswer(std::string_view body);

// The provider's own reason in an error answer ({"error": true, "reason": "..."}), cut short.
std::string ErrorReason(std::string_view body);

} // namespace nimbora::feeds
