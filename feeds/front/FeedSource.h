#pragma once
// Where the service's feeds come from: the weather provider (ProviderSource) or the
// sample feeds (SamplesSource). Implementations are called from the server's threads,
// several at once, and must be safe for that. FeedFromMemory runs on the server's event
// thread and must never wait on a provider or a disk; Feed and Page may.

#include "feeds/directory/ForecastStore.h"
#include "feeds/feedxml/CodePages.h"
#include "feeds/front/AnswerMemory.h"
#include "feeds/front/HttpMessage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nimbora::feeds {

struct PageData {
    bool Known = false;          // the town is one the source knows without asking a provider
    SharedForecast Forecast;     // what is held for it, named in the page's language; may be null
    std::int64_t FreshUntil = 0; // until when the forecast is fresh, seconds since 1970 UTC
};

class FeedSource {
public:
    virtual ~FeedSource() = default;

    // The answer to a feed request for the town (id 1 to 2147483647) at now (seconds since
    // 1970 UTC): the feed, or 404, 502 or 504 with a short text. A good feed carries its
    // validators and freshness.
    virtual HttpResponse Feed(std::int64_t id, FeedLanguage language, std::int64_t now) = 0;

    // The feed as Feed made it before, while it still holds at now; null when it must be
    // made (or the town asked for) again.
    virtual SharedResponse FeedFromMemory(std::int64_t id, FeedLanguage language,
                                          std::int64_t now) = 0;

    // What a detail page of the town shows; never asks a provider.
    virtual PageData Page(std::int64_t id, FeedLanguage language) = 0;

    // Towns whose name matches, best first, at most count, named in the language; bounded
    // to about a second. A source without a town search says so (Failed).
    virtual ProviderAnswer<std::vector<TownInfo>> Search(const std::string& name,
                                                         FeedLanguage language, int count) {
        (void)name;
        (void)language;
        (void)count;
        return base::Fail(ProviderStatus::Failed, "this source has no town search");
    }
    // The town of an id (1: the town of this computer's time zone), named in the language.
    virtual ProviderAnswer<TownInfo> Town(std::int64_t id, FeedLanguage language) {
        (void)id;
        (void)language;
        return base::Fail(ProviderStatus::Failed, "this source has no town search");
    }
};

} // namespace nimbora::feeds
