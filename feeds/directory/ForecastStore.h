#pragma once
// Hourly forecasts kept for a while, in memory and on disk, so that five windows and a
// restarted service do not multiply provider calls; callers for the same town at once share
// one call. Any thread: the memory is locked, provider calls run outside the lock.

#include "feeds/directory/CacheFolder.h"
#include "feeds/directory/CacheSweep.h"
#include "feeds/directory/RefreshAhead.h"
#include "feeds/directory/SingleFlight.h"
#include "feeds/model/WeatherProvider.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace nimbora::feeds {

using SharedForecast = std::shared_ptr<const HourlyForecast>;

class ForecastStore {
public:
    // The folder is swept (CacheSweep.h) on the first write and then now and again.
    // With refreshAhead, a forecast that a request got is fetched again in the background
    // shortly before it goes stale (RefreshAhead.h); requests' times are then the system
    // clock's.
    ForecastStore(WeatherProvider& provider, const CacheFolder& folder,
                  std::chrono::seconds fresh = std::chrono::minutes(30), CacheBounds bounds = {},
                  bool refreshAhead = false);

    // The town's forecast fetched less than `fresh` before now (seconds since 1970 UTC) at
    // the town's coordinates, or before the provider's expiry where it names one, else the
    // provider's new one (asked conditionally where the provider knows how); a failed call
    // is not kept.
    ProviderAnswer<SharedForecast> Get(const TownInfo& town, std::int64_t now);

    // Whatever forecast is held for the town, of any age, without asking the provider.
    SharedForecast Peek(std::int64_t id);

private:
    SharedForecast Held(std::int64_t id);
    // The provider's forecast of the town now, shared by callers at once; kept when good.
    // ahead: a refresh planned for the forecast fetched then, which goes even while fresh.
    ProviderAnswer<SharedForecast> Fetch(const TownInfo& town, std::int64_t now,
                                         std::optional<std::int64_t> ahead);
    bool Usable(const SharedForecast& held, const TownInfo& town, std::int64_t now) const;
    void Keep(const SharedForecast& forecast);

    WeatherProvider& provider_;
    const CacheFolder& folder_;
    std::chrono::seconds fresh_;
    std::mutex mutex_;
    std::map<std::int64_t, SharedForecast> forecasts_;
    SingleFlight<std::int64_t, ProviderAnswer<SharedForecast>> flights_;
    CacheSweeper sweeper_;
    std::unique_ptr<RefreshAhead> ahead_; // last: its thread stops before the rest goes
};

} // namespace nimbora::feeds
