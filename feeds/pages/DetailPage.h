#pragma once
// The detail pages that the plug-in's menu opens in a browser, built from what the feed
// service holds for a town: a compact page, the town's coming day, 5 and 7 days, and a narrow
// page for small screens, in English or Russian. Whole HTML documents in UTF-8 with inline
// SVG charts and a style sheet of their own: no script, nothing to fetch. Pure functions of
// their arguments: any thread may call them.

#include "feeds/model/HourlyForecast.h"
#include "feeds/pages/DetailPath.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace nimbora::feeds {

struct HtmlPage {
    int Status = 200; // 200, or 404 for a town the service does not know
    std::string Body; // a whole HTML document, UTF-8
};

// The headers a server sends with every page: the type, and a policy that lets the page run
// nothing and load nothing, whatever text it carries.
inline constexpr std::string_view kPageContentType = "text/html; charset=utf-8";
inline constexpr std::string_view kPageSecurityPolicy =
    "default-src 'none'; style-src 'unsafe-inline'; img-src data:; frame-ancestors 'none'";

// The page for a request. forecast is what the service holds for the town (null when it holds
// nothing yet); known tells whether the town id is one the service knows. now is seconds
// since 1970 UTC, for the age of the data and the hours to come.
//   unknown town: 404 page; known without a forecast: a short page that says so (200) and
//   reloads itself; otherwise the page of the request's kind.
HtmlPage RenderDetailPage(const DetailRequest& request, const HourlyForecast* forecast, bool known,
                          std::int64_t now);

// The page for an address that is no page of ours (404).
HtmlPage RenderNotFoundPage(PageLanguage language);

} // namespace nimbora::feeds
