#include "feeds/front/ProviderSource.h"

#include "feeds/feedxml/FeedXml.h"
#include "feeds/front/AcceptLanguage.h"
#include "feeds/front/HttpCaching.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbora::feeds {
namespace {

constexpr std::int64_t kFreshSeconds = 30 * 60; // how long a forecast is kept

// Until when the store holds the forecast fresh: the provider's expiry where it names one.
std::int64_t FreshUntil(const HourlyForecast& forecast) {
    return forecast.ExpiresAt != 0 ? forecast.ExpiresAt : forecast.FetchedAt + kFreshSeconds;
}

// A feed's current period begins at a local hour; every zone's hours begin at a quarter
// hour of UTC, so a feed holds to the end of the quarter hour it was made in.
constexpr std::int64_t kFeedSlotSeconds = 15 * 60;

HttpResponse Failure(ProviderStatus status, const std::string& reason) {
    switch (status) {
    case ProviderStatus::Unknown:
        return TextAnswer(404, "no such town: " + reason + "\n");
    case ProviderStatus::TimedOut:
        return TextAnswer(504, "the forecast provider did not answer in time: " + reason + "\n");
    default:
        return TextAnswer(502, "the forecast provider failed: " + reason + "\n");
    }
}

// What the local zone's town is read from (TZ, the /etc/localtime link, /etc/timezone), in a
// few system calls: the zone's town's feed is kept per zone, so that a changed zone is never
// answered with the old one's.
std::string ZoneFingerprint() {
    std::string print;
    if (const char* tz = std::getenv("TZ")) {
        print += tz;
    }
    char link[512];
    const ssize_t length = readlink("/etc/localtime", link, sizeof link);
    print.append("|").append(link, length > 0 ? static_cast<std::size_t>(length) : 0);
    for (const char* path : {"/etc/localtime", "/etc/timezone"}) {
        struct stat file {};
        if (stat(path, &file) == 0) {
            print += "|" + std::to_string(file.st_mtim.tv_sec) + "." +
                     std::to_string(file.st_mtim.tv_nsec) + "." + std::to_string(file.st_ino);
        }
    }
    return print;
}

std::string FeedKey(std::int64_t id, FeedLanguage language) {
    std::string key = std::to_string(id) + "/" + LanguageCode(language);
    if (id == kLocalZoneTownId) {
        key += "/" + ZoneFingerprint();
    }
    return key;
}

} // namespace

ProviderSource::ProviderSource(WeatherProvider& provider, const CacheFolder& folder,
                               TownDirectory::ZoneLookup zone)
    : provider_(provider), towns_(&provider, folder, std::move(zone)),
      forecasts_(provider, folder, std::chrono::seconds(kFreshSeconds), {},
                 /*refreshAhead=*/true) {}

ProviderAnswer<std::vector<TownInfo>> ProviderSource::Search(const std::string& name,
                                                             FeedLanguage language, int count) {
    return provider_.Search(name, LanguageCode(language), count);
}

ProviderAnswer<TownInfo> ProviderSource::Town(std::int64_t id, FeedLanguage language) {
    return towns_.Resolve(id, LanguageCode(language));
}

HttpResponse ProviderSource::Feed(std::int64_t id, FeedLanguage language, std::int64_t now) {
    const ProviderAnswer<TownInfo> town = towns_.Resolve(id, LanguageCode(language));
    if (!town) {
        return Failure(town.Kind(), town.Error());
    }
    const ProviderAnswer<SharedForecast> forecast = forecasts_.Get(town.Value(), now);
    if (!forecast) {
        return Failure(forecast.Kind(), forecast.Error());
    }
    const BuiltFeed feed = BuildFeed(*forecast.Value(), town.Value().Name, language, now);
    if (!feed) {
        return Failure(ProviderStatus::Failed, feed.Error());
    }
    HttpResponse response;
    response.ContentType = std::string("text/xml; charset=") + FeedEncoding(language);
    response.Body = feed.Value();
    const std::int64_t freshUntil = FreshUntil(*forecast.Value());
    MarkCacheable(response, now, freshUntil);
    const std::int64_t slotEnd = (now / kFeedSlotSeconds + 1) * kFeedSlotSeconds;
    feeds_.Keep(FeedKey(id, language), std::make_shared<const HttpResponse>(response), now,
                std::min(slotEnd, freshUntil));
    return response;
}

SharedResponse ProviderSource::FeedFromMemory(std::int64_t id, FeedLanguage language,
                                              std::int64_t now) {
    return feeds_.Find(FeedKey(id, language), now);
}

PageData ProviderSource::Page(std::int64_t id, FeedLanguage language) {
    PageData page;
    const std::optional<TownInfo> town = towns_.Known(id, LanguageCode(language));
    if (!town) {
        return page;
    }
    page.Known = true;
    if (SharedForecast held = forecasts_.Peek(id)) {
        auto named = std::make_shared<HourlyForecast>(*held);
        named->Town = *town;
        page.FreshUntil = FreshUntil(*held);
        page.Forecast = std::move(named);
    }
    return page;
}

} // namespace nimbora::feeds
