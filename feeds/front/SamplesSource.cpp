#include "feeds/front/SamplesSource.h"

#include "feeds/front/HttpCaching.h"
#include "feeds/samples/SampleTowns.h"

namespace nimbora::feeds {
namespace {

// The samples are re-dated to the day; a minute's memory follows a new day soon enough.
constexpr std::int64_t kKeptSeconds = 60;

} // namespace

SamplesSource::SamplesSource(std::string samplesFolder) : folder_(std::move(samplesFolder)) {}

HttpResponse SamplesSource::Feed(std::int64_t id, FeedLanguage, std::int64_t now) {
    const std::optional<std::string> feed =
        samples::SampleFeed(static_cast<int>(id), folder_, samples::Today());
    if (!feed) {
        return TextAnswer(404, "no such feed\n");
    }
    HttpResponse response;
    // The samples are written in Windows-1251 and say so, whatever the language.
    response.ContentType = "text/xml; charset=windows-1251";
    response.Body = *feed;
    MarkCacheable(response, now, now + kKeptSeconds);
    feeds_.Keep(std::to_string(id), std::make_shared<const HttpResponse>(response), now,
                now + kKeptSeconds);
    return response;
}

SharedResponse SamplesSource::FeedFromMemory(std::int64_t id, FeedLanguage, std::int64_t now) {
    return feeds_.Find(std::to_string(id), now);
}

PageData SamplesSource::Page(std::int64_t id, FeedLanguage) {
    PageData page;
    for (const samples::SampleTown& town : samples::SampleTowns()) {
        page.Known = page.Known || (town.id == id && id != samples::kFailingTownId);
    }
    return page;
}

} // namespace nimbora::feeds
