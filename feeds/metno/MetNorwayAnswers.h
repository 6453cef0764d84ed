#pragma once
// MET Norway's locationforecast answer (the "compact" JSON) read into the service's model:
// the hourly steps at its start, each hour's weather symbol turned into the WMO weather code
// that the feed's mapping reads. It gives no felt temperature. Pure functions: any thread.

#include "feeds/model/WeatherProvider.h"

#include <optional>
#include <string_view>

namespace nimbora::feeds {

// Failed when the body is not JSON, lacks properties.timeseries, or its leading hourly steps
// cover less than a day.
ProviderAnswer<HourlyForecast> ReadLocationforecast(std::string_view body, const TownInfo& town,
                                                    std::int64_t fetchedAt);

// The WMO weather code that stands for a MET Norway symbol ("lightrainshowers_day"), or
// nothing for a symbol it does not know.
std::optional<int> WeatherCodeOfSymbol(std::string_view symbol);

// Seconds since 1970 of "YYYY-MM-DDTHH:MM:SSZ", or nothing.
std::optional<std::int64_t> ReadUtcTime(std::string_view text);

} // namespace nimbora::feeds
