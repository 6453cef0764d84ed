#pragma once
// The towns the service knows: a geocoding id resolved once per language through the
// provider and kept on disk, so that a known town needs no geocoding call again; the id of
// the local time zone's town resolved from the time-zone database. Any thread: the memory
// is locked, and callers for the same town at once share one provider call.

#include "feeds/directory/CacheFolder.h"
#include "feeds/directory/SingleFlight.h"
#include "feeds/model/WeatherProvider.h"
#include "feeds/zone/LocalZoneTown.h"

#include <functional>
#include <map>
#include <mutex>

namespace nimbora::feeds {

class TownDirectory {
public:
    using ZoneLookup = std::function<std::optional<ZoneTown>()>;

    // provider may be null (then only towns kept on disk are known).
    TownDirectory(
        WeatherProvider* provider, const CacheFolder& folder,
        ZoneLookup zone = [] { return LocalZoneTown(); });

    // The town in the language ("en", "ru"): from memory, from disk, or from the provider.
    ProviderAnswer<TownInfo> Resolve(std::int64_t id, const std::string& language);

    // The town as far as it is known without asking the provider, preferring the language.
    std::optional<TownInfo> Known(std::int64_t id, const std::string& language);

private:
    std::optional<TownInfo> Remembered(std::int64_t id, const std::string& language);
    std::optional<TownInfo> ZoneTownInfo() const;
    // Makes room for one more unknown id; the caller holds mutex_.
    void ForgetOldestUnknown();

    WeatherProvider* provider_;
    const CacheFolder& folder_;
    ZoneLookup zone_;
    std::mutex mutex_;
    std::map<std::pair<std::int64_t, std::string>, TownInfo> towns_;
    // When each town's record was last renewed (see CacheSweep.h).
    std::map<std::pair<std::int64_t, std::string>, std::int64_t> renewed_;
    std::map<std::int64_t, std::int64_t> unknown_; // id -> when the provider said so
    SingleFlight<std::pair<std::int64_t, std::string>, ProviderAnswer<TownInfo>> flights_;
};

} // namespace nimbora::feeds
