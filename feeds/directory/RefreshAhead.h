#pragma once
// Forecasts that were asked recently, fetched again in the background at a random moment
// shortly before they go stale, so that widgets' fixed refresh minutes never reach the
// provider as one burst and the next request finds a fresh forecast. One plan per town, made
// by a request and run once: a town nobody asks for is not refreshed again.
//
// Threads: Plan may be called from any thread; the refresh runs on the object's own thread,
// which the destructor stops (waiting for a refresh under way).

#include "feeds/model/HourlyForecast.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace nimbora::feeds {

class RefreshAhead {
public:
    // refresh fetches the town's forecast again (and keeps it) unless one newer than the
    // forecast fetched at `fetchedAt` is held by then.
    using Refresh = std::function<void(const TownInfo& town, std::int64_t fetchedAt)>;

    explicit RefreshAhead(Refresh refresh);
    ~RefreshAhead();
    RefreshAhead(const RefreshAhead&) = delete;
    RefreshAhead& operator=(const RefreshAhead&) = delete;

    // The town's forecast was asked for; it goes stale at staleAt (seconds since 1970 UTC,
    // system clock). notBefore: the provider asks for no call before then (its Expires), or 0.
    // The refresh comes at a random moment within the last sixth of freshSeconds before
    // staleAt (five minutes at most), or just after notBefore; a forecast whose notBefore is
    // not after fetchedAt (expired as it came) gets none.
    void Plan(const TownInfo& town, std::int64_t fetchedAt, std::int64_t staleAt,
              std::int64_t freshSeconds, std::int64_t notBefore);

private:
    void Run();

    Refresh refresh_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    struct Planned {
        std::int64_t At;
        std::int64_t FetchedAt;
        TownInfo Town;
    };
    std::map<std::int64_t, Planned> plans_; // by town id
    std::mt19937_64 random_;
    std::thread thread_; // last: starts once the rest is made
};

} // namespace nimbora::feeds
