#pragma once
// The seam between the feed service and a weather provider: what a provider is asked and
// how it answers. Implementations are called from the service's request threads, several
// at once: each call must be safe to run concurrently with any other.

#include "feeds/model/HourlyForecast.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nimbora::feeds {

// How a provider call ended. Unknown: the provider answered that it has no such town.
// Failed and TimedOut: no usable answer (the service says 502 and 504).
enum class ProviderStatus { Ok, Unknown, Failed, TimedOut };

template <typename T>
struct ProviderAnswer {
    ProviderStatus Status = ProviderStatus::Failed;
    std::optional<T> Value; // set exactly when Status is Ok
    std::string Reason;     // a short text for the log and the error answer

    static ProviderAnswer Good(T value) { return {ProviderStatus::Ok, std::move(value), {}}; }
    static ProviderAnswer Bad(ProviderStatus status, std::string reason) {
        return {status, std::nullopt, std::move(reason)};
    }
};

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
