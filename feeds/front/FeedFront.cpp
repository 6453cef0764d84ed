#include "feeds/front/FeedFront.h"

#include "feeds/front/AcceptLanguage.h"
#include "feeds/front/FeedPath.h"
#include "feeds/front/TownSearch.h"
#include "feeds/pages/DetailPage.h"

#include <chrono>

namespace nimbora::feeds {
namespace {

std::int64_t SystemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

HttpResponse Html(const HtmlPage& page) {
    HttpResponse response;
    response.Status = page.Status;
    response.ContentType = "text/html; charset=utf-8";
    response.Body = page.Body;
    return response;
}

} // namespace

FeedFront::FeedFront(FeedSource& source, Clock clock)
    : source_(source), clock_(clock ? std::move(clock) : Clock(&SystemNow)) {}

HttpResponse FeedFront::Answer(const HttpRequest& request) {
    const FeedLanguage language = LanguageOfHeader(request.Header("accept-language"));
    if (request.Method != "GET" && request.Method != "HEAD") {
        HttpResponse refused;
        refused.Status = 405;
        refused.Body = "only GET and HEAD\n";
        return refused;
    }
    const std::string path = TargetPath(request.Target);
    const FeedTown feed = FeedTownOfPath(path);
    if (feed.IsFeed) {
        if (feed.Id <= 0) {
            HttpResponse unknown;
            unknown.Status = 404;
            unknown.Body = "no such town\n";
            return unknown;
        }
        return source_.Feed(feed.Id, language, clock_());
    }
    if (path == kSearchPath) {
        return AnswerTownSearch(request.Target, language, source_);
    }
    if (const std::optional<DetailRequest> detail = ParseDetailPath(path)) {
        const PageData page = source_.Page(detail->TownId, detail->Language == PageLanguage::Russian
                                                               ? FeedLanguage::Russian
                                                               : FeedLanguage::English);
        return Html(RenderDetailPage(*detail, page.Forecast.get(), page.Known, clock_()));
    }
    return Html(RenderNotFoundPage(language == FeedLanguage::Russian ? PageLanguage::Russian
                                                                     : PageLanguage::English));
}

} // namespace nimbora::feeds
