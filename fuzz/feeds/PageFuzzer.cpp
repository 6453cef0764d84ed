// Any request path and any town record from outside: a path names a page only in its one
// canonical form, and a page keeps every text from outside as text in valid UTF-8.

#include "base/text/MarkupText.h"
#include "feeds/pages/DetailPage.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool ValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80         ? 1
                        : (c >> 5) == 6  ? 2
                        : (c >> 4) == 14 ? 3
                        : (c >> 3) == 30 ? 4
                                         : 0;
        if (n == 0 || i + n > s.size()) {
            return false;
        }
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nimbora::feeds;
    const std::string input(reinterpret_cast<const char*>(data), size);

    if (const auto request = ParseDetailPath(input)) {
        if (DetailPathOf(*request) != input || request->TownId < 1) {
            std::abort();
        }
    }

    const std::string escaped = nimbora::text::EscapeHtml(input);
    if (escaped.find_first_of("<>\"'") != std::string::npos || !ValidUtf8(escaped)) {
        std::abort();
    }

    // The same bytes as every text of a town and its provider, and as its zone.
    HourlyForecast forecast;
    forecast.Town = {1, input, input, input, 10, 20, input};
    forecast.Provider = input;
    forecast.ProviderUrl = input;
    forecast.FetchedAt = 1797627600;
    for (int i = 0; i < 48; ++i) {
        HourlySample h;
        h.Time = 1797627600 + i * 3600;
        h.Temperature = static_cast<double>(size % 40) - 20 + i % 7;
        h.Precipitation = (i + size) % 5 == 0 ? 1.5 : 0;
        h.WeatherCode = static_cast<int>((size + static_cast<std::size_t>(i)) % 100);
        forecast.Hours.push_back(h);
    }
    const auto kind = kAllDetailKinds[size % 5];
    const auto language = size % 2 ? PageLanguage::Russian : PageLanguage::English;
    const std::string page =
        RenderDetailPage({kind, language, 1}, &forecast, true, 1797627600 + 3600).Body;
    if ((!input.empty() && page.find("<h1>" + escaped + "</h1>") == std::string::npos) ||
        page.find("<script") != std::string::npos || !ValidUtf8(page)) {
        std::abort();
    }
    return 0;
}
