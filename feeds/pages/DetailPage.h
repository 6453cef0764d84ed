#pragma once
// The detail pages that the plug-in's menu opens in a browser, built from what the feed
// service holds for a town. Pure functions of their arguments: any thread may call them.

#include "feeds/model/HourlyForecast.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nimbora::feeds {

// The five page kinds, one per detail template of the plug-in:
// /LANG/e%d.htm, /LANG/towns/%d.htm, /LANG/towns5/%d.htm, /LANG/towns7/%d.htm,
// /LANG/mtowns/%d.htm with LANG "en" or "ru".
enum class DetailKind { Compact, Town, FiveDays, SevenDays, Mobile };
enum class PageLanguage { English, Russian };

struct DetailRequest {
    DetailKind Kind = DetailKind::Town;
    PageLanguage Language = PageLanguage::English;
    std::int64_t TownId = 0;
};

// Reads a request path such as "/ru/towns5/524901.htm"; empty when it names no page.
std::optional<DetailRequest> ParseDetailPath(std::string_view path);

struct HtmlPage {
    int Status = 200; // 200, or 404 for a town the service does not know
    std::string Body; // a whole HTML document, UTF-8
};

// The page for a request. forecast is what the service holds for the town (null when it holds
// nothing yet); known tells whether the town id is one the service knows. now is seconds
// since 1970 UTC, for the age of the data.
HtmlPage RenderDetailPage(const DetailRequest& request, const HourlyForecast* forecast,
                          bool known, std::int64_t now);

// The page for an address that is no page of ours.
HtmlPage RenderNotFoundPage(PageLanguage language);

} // namespace nimbora::feeds
