#include "feeds/front/ProviderSource.h"

#include "feeds/feedxml/FeedXml.h"
#include "feeds/front/AcceptLanguage.h"

namespace nimbora::feeds {
namespace {

HttpResponse Failure(ProviderStatus status, const std::string& reason) {
    HttpResponse response;
    switch (status) {
    case ProviderStatus::Unknown:
        response.Status = 404;
        response.Body = "no such town: " + reason + "\n";
        break;
    case ProviderStatus::TimedOut:
        response.Status = 504;
        response.Body = "the forecast provider did not answer in time: " + reason + "\n";
        break;
    default:
        response.Status = 502;
        response.Body = "the forecast provider failed: " + reason + "\n";
    }
    return response;
}

} // namespace

ProviderSource::ProviderSource(WeatherProvider& provider, const CacheFolder& folder,
                               TownDirectory::ZoneLookup zone)
    : towns_(&provider, folder, std::move(zone)),
      forecasts_(provider, folder, std::chrono::minutes(30), {}, /*refreshAhead=*/true) {}

HttpResponse ProviderSource::Feed(std::int64_t id, FeedLanguage language, std::int64_t now) {
    const ProviderAnswer<TownInfo> town = towns_.Resolve(id, LanguageCode(language));
    if (!town.Value) {
        return Failure(town.Status, town.Reason);
    }
    const ProviderAnswer<SharedForecast> forecast = forecasts_.Get(*town.Value, now);
    if (!forecast.Value) {
        return Failure(forecast.Status, forecast.Reason);
    }
    const BuiltFeed feed = BuildFeed(**forecast.Value, town.Value->Name, language, now);
    if (!feed.Xml) {
        return Failure(ProviderStatus::Failed, feed.Reason);
    }
    HttpResponse response;
    response.ContentType = std::string("text/xml; charset=") + FeedEncoding(language);
    response.Body = *feed.Xml;
    return response;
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
        page.Forecast = std::move(named);
    }
    return page;
}

} // namespace nimbora::feeds
