#pragma once
// The addresses of the detail pages: which page a request path names, and the path of a page.
// The path carries the language, since a browser's Accept-Language is not the plug-in
// build's. Pure functions: any thread may call them.

#include "forecast/Units.h"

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

inline constexpr DetailKind kAllDetailKinds[] = {DetailKind::Compact, DetailKind::Town,
                                                 DetailKind::FiveDays, DetailKind::SevenDays,
                                                 DetailKind::Mobile};

struct DetailRequest {
    DetailKind Kind = DetailKind::Town;
    PageLanguage Language = PageLanguage::English;
    std::int64_t TownId = 0;
    // The units the page writes (feeds/pages/PageUnits.h): from the address's query, which
    // the path leaves out.
    TUnits Units{};
};

// Reads a request path such as "/ru/towns5/524901.htm"; empty when it names no page. Only the
// exact form the plug-in writes is a page: a town id from 1 to 2147483647 in decimal without
// leading zeros, no query, no fragment, nothing else.
std::optional<DetailRequest> ParseDetailPath(std::string_view path);

// The path of a page, the inverse of ParseDetailPath.
std::string DetailPathOf(const DetailRequest& request);
// The address of a page as its links name it: the path with its units ("?units=f,mph,inhg").
std::string DetailAddressOf(const DetailRequest& request);

// The language a path asks for, for pages that name no town (404): Russian for "/ru/...",
// English otherwise.
PageLanguage LanguageOfPath(std::string_view path);

} // namespace nimbora::feeds
