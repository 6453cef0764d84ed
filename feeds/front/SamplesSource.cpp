#include "feeds/front/SamplesSource.h"

#include "feeds/samples/SampleTowns.h"

namespace nimbora::feeds {

SamplesSource::SamplesSource(std::string samplesFolder) : folder_(std::move(samplesFolder)) {}

HttpResponse SamplesSource::Feed(std::int64_t id, FeedLanguage, std::int64_t) {
    HttpResponse response;
    const std::optional<std::string> feed =
        samples::SampleFeed(static_cast<int>(id), folder_, samples::Today());
    if (!feed) {
        response.Status = 404;
        response.Body = "no such feed\n";
        return response;
    }
    // The samples are written in Windows-1251 and say so.
    response.ContentType = "text/xml; charset=windows-1251";
    response.Body = *feed;
    return response;
}

PageData SamplesSource::Page(std::int64_t id, FeedLanguage) {
    PageData page;
    for (const samples::SampleTown& town : samples::SampleTowns()) {
        page.Known = page.Known || (town.id == id && id != samples::kFailingTownId);
    }
    return page;
}

} // namespace nimbora::feeds
