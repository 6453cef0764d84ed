/*
 * Routes a request by its method and path to a feed, the town search, a detail page or the
 * not-found page. AnswerFromMemory follows the same routes as far as it can without waiting and
 * returns null for the rest, which Answer then makes. The two meet in pages_: Page stores a
 * rendered page there, and AnswerFromMemory looks it up under the same key. For feeds, the memory
 * is the source's own.
 */
#include "feeds/front/FeedFront.h"

#include "feeds/front/AcceptLanguage.h"
#include "feeds/front/FeedPath.h"
#include "feeds/front/HttpCaching.h"
#include "feeds/front/TownSearch.h"
#include "feeds/pages/DetailPage.h"
#include "feeds/pages/PageUnits.h"

#include <algorithm>
#include <chrono>

namespace nimbora::feeds {
namespace {

std::int64_t SystemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The security headers become part of the answer itself, so a page served from memory carries them
// as well.
HttpResponse Html(const HtmlPage& page) {
    HttpResponse response;
    response.Status = page.Status;
    response.ContentType = std::string(kPageContentType);
    response.Body = page.Body;
    response.Headers.emplace_back("Content-Security-Policy", std::string(kPageSecurityPolicy));
    response.Headers.emplace_back("X-Content-Type-Options", "nosniff");
    return response;
}

bool IsAnswered(const HttpRequest& request) {
    return request.Method == "GET" || request.Method == "HEAD";
}

HttpResponse Refused() {
    HttpResponse refused = TextAnswer(405, "only GET and HEAD\n");
    refused.Headers.emplace_back("Allow", "GET, HEAD");
    return refused;
}

HttpResponse NoSuchTown() {
    return TextAnswer(404, "no such town\n");
}

PageLanguage PageLanguageOf(FeedLanguage language) {
    return language == FeedLanguage::Russian ? PageLanguage::Russian : PageLanguage::English;
}

// A detail page's request with the units it shows: from the address's query, else from the
// browser's language.
std::optional<DetailRequest> PageRequestOf(const HttpRequest& request, const std::string& path) {
    std::optional<DetailRequest> detail = ParseDetailPath(path);
    if (detail) {
        detail->Units =
            UnitsOfPageRequest(TargetQuery(request.Target), request.Header("accept-language"));
    }
    return detail;
}

// Pages in memory differ by their units as well as by their path.
std::string PageKey(const DetailRequest& detail) {
    // One path can show different units through Accept-Language alone, so the key takes the units
    // already resolved, not the raw query.
    return DetailPathOf(detail) + "?units=" + UnitsQueryText(detail.Units);
}

} // namespace

FeedFront::FeedFront(FeedSource& source, Clock clock)
    : source_(source), clock_(clock ? std::move(clock) : Clock(&SystemNow)) {}

HttpResponse FeedFront::Page(const DetailRequest& detail, std::int64_t now) {
    const PageData page = source_.Page(detail.TownId, detail.Language == PageLanguage::Russian
                                                          ? FeedLanguage::Russian
                                                          : FeedLanguage::English);
    HttpResponse response = Html(RenderDetailPage(detail, page.Forecast.get(), page.Known, now));
    // A page shows the age of its data in minutes: it holds to the end of its minute, and a
    // cache may keep it while its forecast is fresh. A page without data reloads itself and
    // is never kept.
    if (response.Status == 200 && page.Forecast && page.FreshUntil > now) {
        // The validators must be set before the copy is kept, or answers from memory would lack
        // the ETag and Last-Modified that the first answer had.
        MarkCacheable(response, now, page.FreshUntil);
        // The page ends with its minute or its forecast, whichever comes first: at now = 125 the
        // minute ends at (2 + 1) * 60 = 180, so a forecast fresh until 150 cuts the page to 150,
        // while one fresh until 900 leaves it at 180.
        pages_.Keep(PageKey(detail), std::make_shared<const HttpResponse>(response), now,
                    std::min(page.FreshUntil, (now / 60 + 1) * 60));
    }
    return response;
}

HttpResponse FeedFront::Answer(const HttpRequest& request) {
    const FeedLanguage language = LanguageOfHeader(request.Header("accept-language"));
    if (!IsAnswered(request)) {
        return Refused();
    }
    const std::string path = TargetPath(request.Target);
    const FeedTown feed = FeedTownOfPath(path);
    if (feed.IsFeed) {
        // A feed path whose id is 0 or too large arrives with Id 0 and stops here, so the source
        // sees only ids in the range it is declared for.
        if (feed.Id <= 0) {
            return NoSuchTown();
        }
        return source_.Feed(feed.Id, language, clock_());
    }
    if (path == kSearchPath) {
        return AnswerTownSearch(request.Target, language, source_);
    }
    if (const std::optional<DetailRequest> detail = PageRequestOf(request, path)) {
        return Page(*detail, clock_());
    }
    return Html(RenderNotFoundPage(PageLanguageOf(language)));
}

// Refusals and bad town ids are built on the spot because they need no data. The town search has
// no branch here, as it may take the source about a second.
SharedResponse FeedFront::AnswerFromMemory(const HttpRequest& request) {
    if (!IsAnswered(request)) {
        return std::make_shared<const HttpResponse>(Refused());
    }
    const std::string path = TargetPath(request.Target);
    const FeedTown feed = FeedTownOfPath(path);
    if (feed.IsFeed) {
        if (feed.Id <= 0) {
            return std::make_shared<const HttpResponse>(NoSuchTown());
        }
        return source_.FeedFromMemory(feed.Id, LanguageOfHeader(request.Header("accept-language")),
                                      clock_());
    }
    if (const std::optional<DetailRequest> detail = PageRequestOf(request, path)) {
        // A page that was not kept, or whose minute has passed, gives null, and the request goes
        // on to Answer.
        return pages_.Find(PageKey(*detail), clock_());
    }
    return nullptr; // another route may know it
}

} // namespace nimbora::feeds
