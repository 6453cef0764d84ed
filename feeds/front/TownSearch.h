#pragma once
// The town search route, "/search?name=TEXT[&count=N][&lang=en|ru]": the towns whose name
// matches, best first, as JSON in UTF-8, for the settings dialog and `nimbora-feeds find`.
// "/search?id=ID" gives the one town of an id the same way (none when the id is unknown),
// so the dialog can name the towns it shows.
//
//   200 {"towns":[{"id":2950159,"name":"Berlin","region":"State of Berlin",
//                  "country":"Germany","latitude":52.52437,"longitude":13.41053}, ...]}
//   400 {"error":"..."}  the name is empty, longer than kMaxSearchName bytes, not UTF-8,
//                        or holds control characters (a "%00" among them)
//   502 / 504 {"error":"..."}  the provider failed or did not answer in time
//
// Names come in the request's language: `lang`, else the Accept-Language header. Any
// thread; the source is asked as FeedSource.h says.

#include "base/result/Result.h"
#include "feeds/front/FeedSource.h"
#include "feeds/front/HttpMessage.h"

#include <optional>
#include <string>
#include <string_view>

namespace nimbora::feeds {

inline constexpr const char* kSearchPath = "/search";
// Longer than any town's name; what is longer is no name at all.
inline constexpr std::size_t kMaxSearchName = 200;
inline constexpr int kDefaultSearchCount = 10;
inline constexpr int kMaxSearchCount = 100;

struct SearchQuery {
    std::string Name;    // UTF-8, blanks at the ends cut
    std::int64_t Id = 0; // 1 to 2147483647 when the query asks for one town by its id
    int Count = kDefaultSearchCount;
    std::optional<FeedLanguage> Language;
};

// The query of a request target, or a failure saying why it is unusable.
base::Result<SearchQuery> ReadSearchQuery(std::string_view target);

// The answer to a search request in the header's language (unless the query names one).
HttpResponse AnswerTownSearch(std::string_view target, FeedLanguage headerLanguage,
                              FeedSource& source);

} // namespace nimbora::feeds
