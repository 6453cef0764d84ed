#pragma once
// Feeds built from a weather provider's hourly forecast: the town resolved through the
// directory, the forecast through the store, the feed built for the build that asked and
// kept in memory for the next requests. Any thread.

#include "feeds/directory/TownDirectory.h"
#include "feeds/front/FeedSource.h"

namespace nimbora::feeds {

class ProviderSource : public FeedSource {
public:
    ProviderSource(
        WeatherProvider& provider, const CacheFolder& folder,
        TownDirectory::ZoneLookup zone = [] { return LocalZoneTown(); });

    HttpResponse Feed(std::int64_t id, FeedLanguage language, std::int64_t now) override;
    SharedResponse FeedFromMemory(std::int64_t id, FeedLanguage language,
                                  std::int64_t now) override;
    PageData Page(std::int64_t id, FeedLanguage language) override;
    ProviderAnswer<std::vector<TownInfo>> Search(const std::string& name, FeedLanguage language,
                                                 int count) override;
    ProviderAnswer<TownInfo> Town(std::int64_t id, FeedLanguage language) override;

private:
    WeatherProvider& provider_;
    TownDirectory towns_;
    ForecastStore forecasts_;
    AnswerMemory feeds_;
};

} // namespace nimbora::feeds
