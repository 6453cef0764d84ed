// Texts from outside cannot become markup, the pages load nothing and run nothing, and the
// pages without a forecast say so in a few words with the right status.

#include "feeds/pages/DetailPage.h"
#include "tests/feeds/pages/PageFixture.h"
#include "tests/feeds/pages/PageReader.h"

#include <gtest/gtest.h>

namespace nimbora::test {
namespace {

using feeds::DetailKind;
using feeds::PageLanguage;

// Puts markup into each text the forecast brings along and renders every kind of page in both
// languages. The raw forms must be absent and the escaped forms present: absence alone would also
// hold for a page that dropped the text.
TEST(PageSafety, AHostileTownAndProviderStayText) {
    auto forecast = MoscowFixture();
    forecast.Town.Name = "<script>alert(\"x\")</script> & 'q'";
    forecast.Town.Region = "\"><img src=x onerror=alert(1)>";
    forecast.Town.Country = "R&D";
    forecast.Provider = "<b>Evil</b>";
    forecast.ProviderUrl = "javascript:alert(1)";
    // The name as it must appear, with all five special characters escaped once.
    const std::string name = "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;q&#39;";
    for (const auto language : {PageLanguage::English, PageLanguage::Russian}) {
        for (const auto kind : feeds::kAllDetailKinds) {
            const std::string html =
                feeds::RenderDetailPage({kind, language, kTownId}, &forecast, true, kNow).Body;
            EXPECT_EQ(html.find("<script"), std::string::npos);
            EXPECT_EQ(html.find("<img"), std::string::npos);
            EXPECT_EQ(html.find("<b>Evil"), std::string::npos);
            // The address must vanish altogether, as escaping does not change what its scheme
            // does. The provider's name must still appear, which the last check of the loop asks
            // for.
            EXPECT_EQ(html.find("javascript:"), std::string::npos)
                << "no link to a non-web address";
            EXPECT_NE(html.find("<h1>" + name + "</h1>"), std::string::npos);
            EXPECT_NE(html.find("<title>"), std::string::npos);
            EXPECT_NE(html.find(name + " \xC2\xB7 "), std::string::npos) << "in the title";
            // Region and country are joined by a comma, each escaped. The word onerror may stay,
            // because without a real angle bracket before it there is no element for it to belong
            // to.
            EXPECT_NE(html.find("&quot;&gt;&lt;img src=x onerror=alert(1)&gt;, R&amp;D"),
                      std::string::npos);
            EXPECT_NE(html.find("&lt;b&gt;Evil&lt;/b&gt;"), std::string::npos);
        }
    }
    // A web address with a quote in it cannot leave its attribute.
    forecast.ProviderUrl = "https://example.org/\" onmouseover=\"x";
    // This address has a web scheme and does become a link, so here escaping alone has to keep the
    // quote inside href.
    const std::string html =
        feeds::RenderDetailPage({DetailKind::Town, PageLanguage::English, kTownId}, &forecast, true,
                                kNow)
            .Body;
    EXPECT_NE(html.find("href=\"https://example.org/&quot; onmouseover=&quot;x\""),
              std::string::npos);
}

// Gathers pages of each sort first, with and without a forecast, then holds all of them to the
// same rules, so a new sort of page only needs to be added to the list.
TEST(PageSafety, EveryPageForbidsScriptsAndFetching) {
    const auto forecast = MoscowFixture();
    std::vector<std::string> pages = {
        feeds::RenderNotFoundPage(PageLanguage::English).Body,
        feeds::RenderDetailPage({DetailKind::Town, PageLanguage::Russian, 7}, nullptr, false, kNow)
            .Body,
    };
    for (const auto language : {PageLanguage::English, PageLanguage::Russian}) {
        for (const auto kind : feeds::kAllDetailKinds) {
            pages.push_back(
                feeds::RenderDetailPage({kind, language, kTownId}, &forecast, true, kNow).Body);
        }
    }
    // A known town whose forecast has not arrived: no data, but known is true, unlike the unknown
    // town above.
    pages.push_back(feeds::RenderDetailPage({DetailKind::Compact, PageLanguage::English, 2},
                                            nullptr, true, kNow)
                        .Body);
    for (const auto& html : pages) {
        // rfind with position 0 can match only at the very start, so nothing may come before the
        // doctype.
        EXPECT_EQ(html.rfind("<!DOCTYPE html>\n", 0), 0u);
        EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
        // The policy inside the page itself: everything is refused except inline styles and images
        // from data: addresses.
        EXPECT_NE(html.find("content=\"default-src 'none'; style-src 'unsafe-inline'; img-src "
                            "data:\""),
                  std::string::npos);
        EXPECT_NE(html.find("prefers-color-scheme:dark"), std::string::npos);
        // Nothing from elsewhere: no script, no external style, image or font; the only
        // absolute addresses are the credit's links.
        EXPECT_EQ(html.find("<script"), std::string::npos);
        EXPECT_EQ(html.find("<link"), std::string::npos);
        EXPECT_EQ(html.find("<img"), std::string::npos);
        EXPECT_EQ(html.find("url("), std::string::npos);
        EXPECT_EQ(html.find("@font-face"), std::string::npos);
        EXPECT_EQ(html.find("@import"), std::string::npos);
        // Ties the number of absolute links to the number of footers: a page with one footer must
        // have exactly two, and a page without a footer none. The pattern counts both http and
        // https.
        EXPECT_EQ(CountOf(html, "href=\"http"), CountOf(html, "<footer>") * 2);
        EXPECT_EQ(NestingFault(html), "");
    }
}

// Each case carries a page rendered while the table is built and what it must show. The 404 pages
// must not reload themselves, whereas the 200 pages, whose forecast may still come, must.
TEST(PageSafety, PagesWithoutAForecastSaySoShortly) {
    // Passed along with known set to false in one case: the unknown town must win over the data.
    const auto forecast = MoscowFixture();
    auto stale = MoscowFixture();
    stale.FetchedAt = kNow - 30 * 86400;
    // Keeps 00:00 to 09:00 of the first day, while kNow is 14:20 of that day.
    stale.Hours.resize(10); // all hours long past at kNow
    const struct {
        const char* Name;
        feeds::HtmlPage Page;
        int Status;
        const char* Lang;
        const char* Text;
        bool Reloads;
    } cases[] = {
        {"unknown town",
         feeds::RenderDetailPage({DetailKind::Town, PageLanguage::English, 3}, nullptr, false,
                                 kNow),
         404, "en", "Unknown town", false},
        {"unknown town, even with data at hand",
         feeds::RenderDetailPage({DetailKind::Town, PageLanguage::Russian, 3}, &forecast, false,
                                 kNow),
         404, "ru", "Неизвестный город", false},
        {"known town, no data yet",
         feeds::RenderDetailPage({DetailKind::FiveDays, PageLanguage::English, 2}, nullptr, true,
                                 kNow),
         200, "en", "No forecast yet", true},
        {"known town, no data yet, Russian",
         feeds::RenderDetailPage({DetailKind::Mobile, PageLanguage::Russian, 2}, nullptr, true,
                                 kNow),
         200, "ru", "Прогноза пока нет", true},
        {"a forecast whose hours have all passed",
         feeds::RenderDetailPage({DetailKind::Town, PageLanguage::English, kTownId}, &stale, true,
                                 kNow),
         200, "en", "has no hours from now on", true},
        {"no page", feeds::RenderNotFoundPage(PageLanguage::English), 404, "en", "Page not found",
         false},
        {"no page, Russian", feeds::RenderNotFoundPage(PageLanguage::Russian), 404, "ru",
         "Страница не найдена", false},
    };
    for (const auto& c : cases) {
        const std::string& html = c.Page.Body;
        EXPECT_EQ(c.Page.Status, c.Status) << c.Name;
        EXPECT_NE(html.find("<html lang=\"" + std::string(c.Lang) + "\">"), std::string::npos)
            << c.Name;
        EXPECT_NE(html.find(c.Text), std::string::npos) << c.Name;
        // Compares two truth values, so a reload that should not be there fails as well as one
        // that is missing.
        EXPECT_EQ(html.find("http-equiv=\"refresh\"") != std::string::npos, c.Reloads) << c.Name;
        EXPECT_EQ(html.find("class=\"chart\""), std::string::npos) << c.Name;
        EXPECT_EQ(html.find("<nav>"), std::string::npos) << c.Name;
        // Counts bytes from the end of the style sheet on, so the style's own length does not
        // matter. Cyrillic letters take two bytes each.
        EXPECT_LT(html.size() - html.find("</style>"), 1000u) << c.Name << ": a few words";
    }
}

// The forecast was fetched at 14:20 less 12 minutes, 14:08 in Moscow, which is 11:08 UTC. A page
// that followed the path to Asia/Tokyo would say 20:08 instead. The names include paths, offsets
// and zones that do not exist, and all must end in the same UTC time.
TEST(PageSafety, AZoneNameThatIsNoZoneGivesUtcTimes) {
    for (const char* zone : {"../../../../etc/localtime", "/etc/localtime", "UTC+3", "EST5EDT", "",
                             "Mars/Olympus", "Europe/../Asia/Tokyo"}) {
        auto forecast = MoscowFixture();
        forecast.Town.TimeZone = zone;
        const std::string html =
            feeds::RenderDetailPage({DetailKind::Town, PageLanguage::English, kTownId}, &forecast,
                                    true, kNow)
                .Body;
        EXPECT_NE(html.find("Forecast from 11:08 (local time)"), std::string::npos) << zone;
    }
}

} // namespace
} // namespace nimbora::test
