// The units of the detail pages: which units a request gets, and the fixture town's page
// written in them, with links to the other unit systems.

#include "feeds/pages/PageUnits.h"
#include "feeds/pages/DetailPage.h"
#include "tests/feeds/pages/PageFixture.h"
#include "tests/feeds/pages/PageReader.h"

#include <gtest/gtest.h>

namespace nimbora::test {
namespace {

using feeds::DetailKind;
using feeds::PageLanguage;

constexpr TUnits kFeeds{};
constexpr TUnits kImperial{TempUnit::Fahrenheit, WindUnit::MilesPerHour,
                           PressureUnit::InchesOfMercury};
constexpr TUnits kBritish{TempUnit::Celsius, WindUnit::MilesPerHour, PressureUnit::Hectopascals};
constexpr TUnits kMetric{TempUnit::Celsius, WindUnit::KilometresPerHour,
                         PressureUnit::Hectopascals};

TEST(PageUnits, TheQueryElseTheBrowsersCountryElseTheFeeds) {
    const struct {
        std::string Query;
        const char* AcceptLanguage;
        TUnits Units;
    } cases[] = {
        {"units=f,mph,inhg", "", kImperial},
        {"units=F%2CMPH%2cINHG", "ru-RU", kImperial},
        {"lang=x&units=c,kmh,hpa", "", kMetric},
        {"units=c,ms,mmhg", "en-US", kFeeds}, // the window's units win
        {"", "en-US,en;q=0.9", kImperial},
        {"", "de-DE,de;q=0.9,en;q=0.5", kMetric},
        {"", "en;q=0.4,en-GB", kBritish}, // the most wanted language
        {"", "zh-Hant-TW", kMetric},
        {"", "ru-RU,ru", kFeeds},
        {"", "en", kFeeds}, // a language alone names no country
        {"", "", kFeeds},
        // Nonsense or a long query counts as none.
        {"units=kelvin", "en-GB", kBritish},
        {"units=f,mph", "", kFeeds},
        {"units=f,mph,inhg,c", "", kFeeds},
        {"units=%3Cscript%3E", "en-US", kImperial},
        {"units=f%2", "", kFeeds},
        {std::string(300, 'a') + "&units=f,mph,inhg", "", kFeeds},
        {"units=" + std::string(100000, ','), "de", kFeeds},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(feeds::UnitsOfPageRequest(c.Query, c.AcceptLanguage), c.Units)
            << c.Query.substr(0, 40) << " | " << c.AcceptLanguage;
    }
}

std::string Page(const TUnits& units, PageLanguage language = PageLanguage::English,
                 DetailKind kind = DetailKind::Town) {
    feeds::DetailRequest request{kind, language, kTownId};
    request.Units = units;
    const feeds::HourlyForecast forecast = MoscowFixture();
    const auto page = feeds::RenderDetailPage(request, &forecast, true, kNow);
    EXPECT_EQ(page.Status, 200);
    return page.Body;
}

// The afternoon of the fixture is -1.9..-1 °C (written -2..-1 °C, 29..30 °F: converted before
// rounding), 1016.25 hPa (762 mm Hg) and W 6 m/s; Monday 0 and -6 °C.
TEST(PageUnits, ThePageWritesItsNumbersInItsUnits) {
    const struct {
        TUnits Units;
        PageLanguage Language;
        std::vector<std::string> Shown;
    } cases[] = {
        {kImperial,
         PageLanguage::English,
         {"<p class=\"big\">29\xE2\x80\xA6"
          "30°</p>",
          "30.01 inHg", "W 13 mph</dd>",
          "<span class=\"hi\">32°</span><span class=\"lo\">21°</span>", "2.4 mm"}},
        {kMetric, PageLanguage::English, {"1016 hPa", "W 22 km/h</dd>"}},
        {TUnits{TempUnit::Celsius, WindUnit::Knots, PressureUnit::InchesOfMercury},
         PageLanguage::Russian,
         {"30,01 дюйм рт. ст.", "З 12 уз</dd>",
          "\xE2\x88\x92"
          "2\xE2\x80\xA6\xE2\x88\x92"
          "1°</p>"}},
        {kFeeds, PageLanguage::English, {"762 mm Hg", "W 6 m/s</dd>"}},
    };
    for (const auto& c : cases) {
        const std::string html = Page(c.Units, c.Language);
        for (const std::string& part : c.Shown) {
            EXPECT_NE(html.find(part), std::string::npos) << part;
        }
    }

    // The hourly chart is drawn and labelled in °F: its points read back as the hours'
    // temperatures converted.
    const auto charts = ChartsOf(Page(kImperial));
    ASSERT_EQ(charts.size(), 1u);
    const auto runs = charts[0].Lines("temp");
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_FALSE(runs[0].empty());
    EXPECT_NEAR(charts[0].DegreesAt(runs[0][0].Y), FixtureTemperature(14) * 9 / 5 + 32, 0.2);
}

TEST(PageUnits, EveryPageLinksToTheOtherUnitSystemsAndKeepsItsOwnInItsLinks) {
    for (const DetailKind kind : feeds::kAllDetailKinds) {
        const std::string html = Page(kImperial, PageLanguage::English, kind);
        feeds::DetailRequest here{kind, PageLanguage::English, kTownId};
        for (const TUnits& units : {kFeeds, kMetric, kBritish, kImperial}) {
            here.Units = units;
            const std::string link = "<a href=\"" + feeds::DetailAddressOf(here) + "\"";
            EXPECT_NE(html.find(link), std::string::npos) << link;
        }
        here.Units = kImperial;
        EXPECT_NE(html.find(feeds::DetailAddressOf(here) + "\" aria-current=\"page\">°F"),
                  std::string::npos);
        // The other kinds and the other language keep the page's units.
        feeds::DetailRequest other{DetailKind::Mobile, PageLanguage::Russian, kTownId};
        other.Units = kImperial;
        here.Language = PageLanguage::Russian;
        EXPECT_NE(html.find("href=\"" + feeds::DetailAddressOf(here) + "\""), std::string::npos);
        EXPECT_EQ(NestingFault(html), "");
    }
}

} // namespace
} // namespace nimbora::test
