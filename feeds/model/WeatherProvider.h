#pragma once
// The seam between the feed service and a weather provider: what a provider is asked and
// how it answers. Implementations are called from the service's request threads, several
// at once: each call must be safe to run concurrently with any other.

#include "base/result/Result.h"
#include "feeds/model/HourlyForecast.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nimbora::feeds {

// Why a provider call gave nothing. Unknown: the provider answered that it has no such town.
// Failed and TimedOut: no usable answer (the service says 502 and 504).
enum class ProviderStatus { Unknown, Failed, TimedOut };

// The value, or the kind of failure with a short text for the log and the error answer.
template <typename T>
using ProviderAnswer = base::Result<T, ProviderStatus>;

class WeatherProvider {
public:
    virtual ~WeatherProvider() = default;

    // The town of a geocoding id, named in the language ("en", "ru").
    virtual ProviderAnswer<TownInfo> ResolveTown(std::int64_t id, const std::string& language) = 0;

    // The hourly forecast at the town's coordinates, from the start of its local day on;
    // Town is copied into the answer.
    virtual ProviderAnswer<HourlyForecast> Forecast(const TownInfo& town) = 0;

    // The same when a forecast of the town is held: a provider that knows conditional
    // requests asks whether it changed and, when it did not, answers the held one renewed.
    virtual ProviderAnswer<HourlyForecast> Refresh(const TownInfo& town,
                                                   const HourlyForecast& /*held*/) {
        return Forecast(town);
    }

    // Towns whose name matches, best first, at most count.
    virtual ProviderAnswer<std::vector<TownInfo>>
    Search(const std::string& name, const std::string& language, int count) = 0;
};

} // namespace nimbora::feeds
