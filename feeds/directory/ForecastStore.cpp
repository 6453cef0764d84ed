/*
 * Answers a request from memory, then from disk, then from the provider. Get checks whether the
 * held forecast is still usable and otherwise goes to Fetch, which runs one call per town at a
 * time, writes the result to the folder and keeps it in memory. A planned background refresh
 * enters the same Fetch, so it shares a call with requests for that town. The mutex guards only
 * the map; disk and provider work run without it.
 */
#include "feeds/directory/ForecastStore.h"

#include "feeds/directory/CacheRecords.h"

#include <cmath>

namespace nimbora::feeds {
namespace {

constexpr std::size_t kMaxHeld = 256;

// The tolerance absorbs rounding in coordinates, about a tenth of a metre of latitude; the time
// zone must match exactly.
bool SamePlace(const TownInfo& a, const TownInfo& b) {
    return std::abs(a.Latitude - b.Latitude) < 1e-6 && std::abs(a.Longitude - b.Longitude) < 1e-6 &&
           a.TimeZone == b.TimeZone;
}

} // namespace

ForecastStore::ForecastStore(WeatherProvider& provider, const CacheFolder& folder,
                             std::chrono::seconds fresh, CacheBounds bounds, bool refreshAhead)
    : provider_(provider), folder_(folder), fresh_(fresh), sweeper_(folder, bounds) {
    if (refreshAhead) {
        ahead_ =
            std::make_unique<RefreshAhead>([this](const TownInfo& town, std::int64_t fetchedAt) {
                const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count();
                // A refresh that fails keeps the held forecast; the next request asks again.
                (void)Fetch(town, now, fetchedAt);
            });
    }
}

void ForecastStore::Keep(const SharedForecast& forecast) {
    std::lock_guard lock(mutex_);
    // Only a new town evicts: replacing a held one does not grow the map. The entry with the
    // earliest FetchedAt goes, not the least used, and its file stays on disk for Held to read
    // again.
    if (forecasts_.size() >= kMaxHeld && !forecasts_.contains(forecast->Town.Id)) {
        auto oldest = forecasts_.begin();
        for (auto it = forecasts_.begin(); it != forecasts_.end(); ++it) {
            if (it->second->FetchedAt < oldest->second->FetchedAt) {
                oldest = it;
            }
        }
        forecasts_.erase(oldest);
    }
    forecasts_[forecast->Town.Id] = forecast;
}

// The lock ends before the disk is read, so a slow read does not hold up other towns, and Keep can
// take the same non-recursive mutex. The age is not checked here; that is left to Usable.
SharedForecast ForecastStore::Held(std::int64_t id) {
    {
        std::lock_guard lock(mutex_);
        const auto it = forecasts_.find(id);
        if (it != forecasts_.end()) {
            return it->second;
        }
    }
    const std::optional<std::string> text = folder_.Read(ForecastRecordName(id), 2 * 1024 * 1024);
    std::optional<HourlyForecast> read = text ? ReadForecastRecord(*text, id) : std::nullopt;
    if (!read) {
        return nullptr;
    }
    auto forecast = std::make_shared<const HourlyForecast>(std::move(*read));
    Keep(forecast);
    return forecast;
}

SharedForecast ForecastStore::Peek(std::int64_t id) {
    return Held(id);
}

// A forecast dated more than a minute after now is refused, as its age would be negative and it
// would look fresh for too long.
bool ForecastStore::Usable(const SharedForecast& held, const TownInfo& town,
                           std::int64_t now) const {
    // Fresh for the store's time, or until the provider's own expiry where it names one.
    if (!held || !SamePlace(held->Town, town) || held->FetchedAt > now + 60) {
        return false;
    }
    // Fetched at 1000 with 1800 seconds of freshness, it serves until 2799. An ExpiresAt of 5000
    // stretches that to 4999, and one of 1500 shortens it to 1499.
    return held->ExpiresAt != 0 ? now < held->ExpiresAt : now - held->FetchedAt < fresh_.count();
}

ProviderAnswer<SharedForecast> ForecastStore::Get(const TownInfo& town, std::int64_t now) {
    if (SharedForecast held = Held(town.Id); Usable(held, town, now)) {
        // Planned on each hit, also for a forecast that came from disk after a restart; Plan
        // ignores a town that already has a plan.
        if (ahead_) {
            ahead_->Plan(town, held->FetchedAt, held->FetchedAt + fresh_.count(), fresh_.count(),
                         held->ExpiresAt);
        }
        return held;
    }
    // Without a planned time, Fetch applies the ordinary freshness test.
    ProviderAnswer<SharedForecast> answer = Fetch(town, now, std::nullopt);
    if (ahead_ && answer) {
        const SharedForecast& got = answer.Value();
        ahead_->Plan(town, got->FetchedAt, got->FetchedAt + fresh_.count(), fresh_.count(),
                     got->ExpiresAt);
    }
    return answer;
}

ProviderAnswer<SharedForecast> ForecastStore::Fetch(const TownInfo& town, std::int64_t now,
                                                    std::optional<std::int64_t> ahead) {
    using Answer = ProviderAnswer<SharedForecast>;
    // Callers that join a running flight get its answer, a failed one included.
    return flights_.Run(town.Id, [&]() -> Answer {
        // Looked up again inside the flight, as another one may have ended between Get's check and
        // this point.
        const SharedForecast held = Held(town.Id);
        // A request takes a fresh forecast fetched while it waited; a refresh ahead of time
        // takes any newer than the one it was planned for.
        if (ahead ? held && SamePlace(held->Town, town) && held->FetchedAt > *ahead
                  : Usable(held, town, now)) {
            return held;
        }
        // Refresh gets the held forecast to build on, so it is used only when that is for the same
        // place; a town whose coordinates or zone changed is fetched anew.
        ProviderAnswer<HourlyForecast> fetched = held && SamePlace(held->Town, town)
                                                     ? provider_.Refresh(town, *held)
                                                     : provider_.Forecast(town);
        if (!fetched) {
            // Returns before anything is stored, so the earlier forecast stays in memory and on
            // disk.
            return std::move(fetched).Failed();
        }
        auto forecast = std::make_shared<const HourlyForecast>(std::move(fetched).Value());
        // A failed write, as with an unusable folder, only skips the sweep count; the forecast is
        // still kept in memory and returned.
        if (folder_.Write(ForecastRecordName(town.Id), WriteForecastRecord(*forecast))) {
            sweeper_.Wrote();
        }
        // Done before the flight ends, so a caller arriving just after it finds this forecast
        // instead of calling the provider again.
        Keep(forecast);
        return forecast;
    });
}

} // namespace nimbora::feeds
