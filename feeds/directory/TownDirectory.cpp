/*
 * Resolves a town id to its details, trying the cheapest source first. Resolve and Known share the
 * time-zone branch and Remembered, which looks in memory, then in the record on disk; Resolve goes
 * on to the provider, unless the id was recently reported unknown. A provider answer is written to
 * disk and then to memory, so later calls stop at Remembered. The mutex guards the three maps and
 * is released around file and provider calls, so a slow one does not hold up other lookups.
 */
#include "feeds/directory/TownDirectory.h"

#include "feeds/directory/CacheRecords.h"

#include <algorithm>
#include <chrono>

namespace nimbora::feeds {
namespace {

constexpr std::size_t kMaxRemembered = 4096;
constexpr std::int64_t kUnknownSeconds = 600; // an unknown id is asked again after this
constexpr std::int64_t kRenewSeconds = 86400; // a town in use renews its record's time

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The provider pointer and the folder reference are kept as given, so both must outlive the
// directory.
TownDirectory::TownDirectory(WeatherProvider* provider, const CacheFolder& folder, ZoneLookup zone)
    : provider_(provider), folder_(folder), zone_(std::move(zone)) {}

// Calls the lookup anew each time and stores nothing in the maps, so this path needs no lock or
// record.
std::optional<TownInfo> TownDirectory::ZoneTownInfo() const {
    const std::optional<ZoneTown> zone = zone_();
    if (!zone) {
        return std::nullopt;
    }
    TownInfo town;
    town.Id = kLocalZoneTownId;
    town.Name = zone->Name;
    town.Latitude = zone->Latitude;
    town.Longitude = zone->Longitude;
    town.TimeZone = zone->Zone;
    return town;
}

std::optional<TownInfo> TownDirectory::Remembered(std::int64_t id, const std::string& language) {
    {
        std::unique_lock lock(mutex_);
        const auto it = towns_.find({id, language});
        if (it != towns_.end()) {
            // Copied while the lock is held: once it is released, another thread may clear the map
            // and leave the iterator dangling.
            TownInfo town = it->second;
            // A town in use keeps its record: the sweep removes those unused for long.
            const std::int64_t now = Now();
            // A missing entry starts at 0, which makes the record due for renewal at once. The new
            // time is stored before unlocking, so other threads arriving now skip the renewal.
            std::int64_t& renewed = renewed_[{id, language}];
            if (now - renewed >= kRenewSeconds) {
                renewed = now;
                lock.unlock();
                folder_.Renew(TownRecordName(id, language));
            }
            return town;
        }
    }
    const std::optional<std::string> text = folder_.Read(TownRecordName(id, language), 64 * 1024);
    std::optional<TownInfo> town = text ? ReadTownRecord(*text, id, language) : std::nullopt;
    if (town) {
        std::lock_guard lock(mutex_);
        // Both maps are emptied together to keep their keys in step. Records on disk are
        // untouched, so a dropped town can be read back.
        if (towns_.size() >= kMaxRemembered) {
            towns_.clear();
            renewed_.clear();
        }
        towns_[{id, language}] = *town;
        renewed_[{id, language}] = Now();
    }
    folder_.Renew(TownRecordName(id, language));
    return town;
}

void TownDirectory::ForgetOldestUnknown() {
    if (unknown_.size() < kMaxRemembered) {
        return;
    }
    // Expired ids first, then the oldest: a flood of new ids costs its own calls, and the
    // ids asked most recently stay remembered.
    const std::int64_t now = Now();
    std::erase_if(unknown_,
                  [&](const auto& entry) { return now - entry.second >= kUnknownSeconds; });
    // With 4096 ids still fresh, one goes and 4095 remain, so the caller's insertion brings the
    // map back to 4096.
    if (unknown_.size() >= kMaxRemembered) {
        unknown_.erase(
            std::min_element(unknown_.begin(), unknown_.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; }));
    }
}

std::optional<TownInfo> TownDirectory::Known(std::int64_t id, const std::string& language) {
    if (id == kLocalZoneTownId) {
        return ZoneTownInfo();
    }
    if (std::optional<TownInfo> town = Remembered(id, language)) {
        return town;
    }
    // Any stored language is better than none here. The comparison is by text, so the language
    // already tried is not looked up twice.
    for (const char* other : {"en", "ru"}) {
        if (other != language) {
            if (std::optional<TownInfo> town = Remembered(id, other)) {
                return town;
            }
        }
    }
    return std::nullopt;
}

ProviderAnswer<TownInfo> TownDirectory::Resolve(std::int64_t id, const std::string& language) {
    using Answer = ProviderAnswer<TownInfo>;
    if (id == kLocalZoneTownId) {
        std::optional<TownInfo> town = ZoneTownInfo();
        if (!town) {
            return base::Fail(ProviderStatus::Unknown, "no town for this time zone");
        }
        return std::move(*town);
    }
    // Tried before the unknown ids, so a stored town wins over an earlier unknown answer.
    if (std::optional<TownInfo> town = Remembered(id, language)) {
        return std::move(*town);
    }
    {
        std::lock_guard lock(mutex_);
        // Keyed by id alone: an unknown answer in one language also holds for the other. At an age
        // of 599 seconds the id is still refused, at 600 it is asked again.
        const auto it = unknown_.find(id);
        if (it != unknown_.end() && Now() - it->second < kUnknownSeconds) {
            return base::Fail(ProviderStatus::Unknown, "no town " + std::to_string(id));
        }
    }
    if (provider_ == nullptr) {
        return base::Fail(ProviderStatus::Unknown, "no town " + std::to_string(id));
    }
    return flights_.Run({id, language}, [&]() -> Answer {
        if (std::optional<TownInfo> town = Remembered(id, language)) {
            return std::move(*town); // resolved while this call waited
        }
        Answer answer = provider_->ResolveTown(id, language);
        if (answer) {
            // Written before the lock is taken, so the disk write does not block readers of the
            // maps.
            folder_.Write(TownRecordName(id, language), WriteTownRecord(answer.Value(), language));
        }
        std::lock_guard lock(mutex_);
        if (answer) {
            if (towns_.size() >= kMaxRemembered) {
                towns_.clear();
                renewed_.clear();
            }
            towns_[{id, language}] = answer.Value();
            renewed_[{id, language}] = Now();
        } else if (answer.Kind() == ProviderStatus::Unknown) {
            ForgetOldestUnknown();
            unknown_[id] = Now();
        }
        return answer;
    });
}

} // namespace nimbora::feeds
