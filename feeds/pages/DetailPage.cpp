// Placeholder until the pages are drawn: every address is unknown.

#include "feeds/pages/DetailPage.h"

namespace nimbora::feeds {

std::optional<DetailRequest> ParseDetailPath(std::string_view) { return std::nullopt; }

HtmlPage RenderDetailPage(const DetailRequest& request, const HourlyForecast*, bool,
                          std::int64_t) {
    return RenderNotFoundPage(request.Language);
}

HtmlPage RenderNotFoundPage(PageLanguage) {
    return {404, "<!DOCTYPE html><title>Not found</title><p>Not found</p>\n"};
}

} // namespace nimbora::feeds
