// What the pages show for the fixture town: the current period, the days, and the charts'
// points read back on their own scales against the hours they were drawn from.

#include "feeds/pages/DetailPage.h"
#include "feeds/pages/PageTexts.h"
#include "tests/feeds/pages/PageFixture.h"
#include "tests/feeds/pages/PageReader.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace nimbora::test {
namespace {

using feeds::DetailKind;
using feeds::PageLanguage;

// Rounding to one decimal moves a coordinate by at most 0.05, and this tolerance lies just above
// that. The tests apply it to temperatures read back from drawn heights.
constexpr double kDrawn = 0.06; // coordinates are written with one decimal

// Renders a page for the fixture's town at the fixed time kNow, so the results do not depend on
// the real clock. The status is checked with EXPECT because GoogleTest's ASSERT macros work only
// in functions that return void.
std::string Page(DetailKind kind, PageLanguage language = PageLanguage::English,
                 const feeds::HourlyForecast& forecast = MoscowFixture()) {
    const auto page = feeds::RenderDetailPage({kind, language, kTownId}, &forecast, true, kNow);
    EXPECT_EQ(page.Status, 200);
    return page.Body;
}

// The lowest and highest temperature of the fixture's hours [first, last).
std::pair<double, double> Range(int first, int last) {
    // Start values beyond any real temperature, so the first hour read replaces both. A range
    // without a single usable hour would return them unchanged.
    double low = 1e9;
    double high = -1e9;
    for (int i = first; i < last; ++i) {
        if (i != kHourWithoutTemperature) {
            low = std::min(low, FixtureTemperature(i));
            high = std::max(high, FixtureTemperature(i));
        }
    }
    return {low, high};
}

// The chart covers 24 hours from the current one, 14 h today to 13 h tomorrow, which are the
// fixture's hours 14 to 37. Drawn heights are turned back into degrees by the chart's own scale
// and compared with the fixture, so the test holds whatever size the chart has.
TEST(PageContent, TheHourlyChartDrawsEachComingHourWhereItsValueIs) {
    const auto charts = ChartsOf(Page(DetailKind::Town));
    ASSERT_EQ(charts.size(), 1u);
    const Chart& chart = charts[0];

    // The hour without a temperature breaks the line: 14..18 h, then 20 h to 13 h tomorrow.
    const auto runs = chart.Lines("temp");
    // The sizes are asserted because the code below indexes into the runs. They add up to 23
    // points: 24 hours less the one without a temperature.
    ASSERT_EQ(runs.size(), 2u);
    ASSERT_EQ(runs[0].size(), 5u);
    ASSERT_EQ(runs[1].size(), 18u);
    std::vector<Point> points = runs[0];
    points.insert(points.end(), runs[1].begin(), runs[1].end());
    std::vector<int> hours;
    // Lists the hours in the order of the joined points, leaving out the same hour as the chart
    // does, so points[k] belongs to hours[k]. For example points[4] is 18 h and points[5] is 20 h.
    for (int i = 14; i < 38; ++i) {
        if (i != kHourWithoutTemperature) {
            hours.push_back(i);
        }
    }
    for (std::size_t k = 0; k < points.size(); ++k) {
        EXPECT_NEAR(chart.DegreesAt(points[k].Y), FixtureTemperature(hours[k]), kDrawn)
            << "hour " << hours[k];
    }
    // One step is the distance between two neighbouring hours. From 18 h to 20 h must be two
    // steps; a chart that closed up over the missing hour would show one.
    const double step = runs[1][1].X - runs[1][0].X;
    EXPECT_NEAR(runs[1][0].X - runs[0][4].X, 2 * step, 0.15) << "the gap keeps its hour";

    // The felt temperature has a value at 19 h too, so its line is a single run of 24 points, and
    // k maps straight to hour 14 + k. It lies 4.5 degrees below the fixture's temperature.
    const auto felt = chart.Lines("felt");
    ASSERT_EQ(felt.size(), 1u);
    ASSERT_EQ(felt[0].size(), 24u);
    for (int k = 0; k < 24; ++k) {
        EXPECT_NEAR(chart.DegreesAt(felt[0][k].Y), FixtureTemperature(14 + k) - 4.5, kDrawn);
    }

    // Hour labels stand under their hour: "15:00" under the second point.
    const auto labels = chart.Texts("xlabel");
    const auto fifteen = std::find_if(labels.begin(), labels.end(),
                                      [](const Label& l) { return l.Text == "15:00"; });
    // Must stop the test here, because the iterator is dereferenced next.
    ASSERT_NE(fifteen, labels.end());
    EXPECT_NEAR(fifteen->X, points[1].X, 0.15);

    // Snow at 15, 16 and 17 h only: three bars of 0.4, 0.8 and 1.2 mm over those hours.
    const auto bars = chart.BarsInMillimetres();
    // Bar k belongs to hour 15 + k and so to points[1 + k], as points[0] is 14 h. Y is already in
    // millimetres here, while X is still a drawn position.
    ASSERT_EQ(bars.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(bars[k].Y, FixturePrecipitation(15 + k), 0.01);
        EXPECT_NEAR(bars[k].X, points[1 + k].X, 0.15);
    }
}

// Days are counted from the fixture's first hour, so day d takes hours d * 24 up to but not
// including d * 24 + 24. Today's dot therefore covers the whole day, including the hours before
// the current time.
TEST(PageContent, TheDailyChartsDrawEachDaysRange) {
    const struct {
        DetailKind Kind;
        std::size_t Days;
    } cases[] = {{DetailKind::FiveDays, 5}, {DetailKind::SevenDays, 7}};
    for (const auto& c : cases) {
        const std::string html = Page(c.Kind);
        const auto charts = ChartsOf(html);
        ASSERT_EQ(charts.size(), 1u);
        const auto highs = charts[0].Dots("max");
        const auto lows = charts[0].Dots("min");
        ASSERT_EQ(highs.size(), c.Days);
        ASSERT_EQ(lows.size(), c.Days);
        for (std::size_t d = 0; d < c.Days; ++d) {
            const auto [low, high] = Range(static_cast<int>(d) * 24, static_cast<int>(d) * 24 + 24);
            EXPECT_NEAR(charts[0].DegreesAt(highs[d].Y), high, kDrawn) << "day " << d;
            EXPECT_NEAR(charts[0].DegreesAt(lows[d].Y), low, kDrawn) << "day " << d;
        }
        // A bar for each day with precipitation, over its day.
        const auto bars = charts[0].BarsInMillimetres();
        // Index of the next bar to check. It falls behind d by one for each dry day, because a dry
        // day has no bar.
        std::size_t bar = 0;
        for (std::size_t d = 0; d < c.Days; ++d) {
            double sum = 0;
            for (int h = 0; h < 24; ++h) {
                sum += FixturePrecipitation(static_cast<int>(d) * 24 + h);
            }
            if (sum == 0) {
                continue;
            }
            // Guards the index below: a missing bar ends the test instead of reading past the end.
            ASSERT_LT(bar, bars.size()) << "day " << d;
            EXPECT_NEAR(bars[bar].Y, sum, 0.01) << "day " << d;
            EXPECT_NEAR(bars[bar].X, highs[d].X, 0.15) << "day " << d;
            ++bar;
        }
        // No bar may be left over, such as one drawn for a dry day.
        EXPECT_EQ(bar, bars.size());
        EXPECT_EQ(CountOf(html, "<li class=\"day\">"), c.Days);
        const auto days = charts[0].Texts("xlabel");
        ASSERT_EQ(days.size(), c.Days);
        // The first day is Saturday the 19th, so the fifth is Wednesday the 23rd and the seventh
        // Friday the 25th.
        EXPECT_EQ(days[0].Text, "Sat 19");
        EXPECT_EQ(days[c.Days - 1].Text, c.Days == 5 ? "Wed 23" : "Fri 25");
    }
}

TEST(PageContent, TheTownPageTellsTheCurrentPeriodAsTheWindowDoes) {
    const std::string html = Page(DetailKind::Town);
    EXPECT_NE(html.find("<h1>Moscow</h1>"), std::string::npos);
    EXPECT_NE(html.find("Moscow, Russia"), std::string::npos);
    EXPECT_NE(html.find("Forecast from 14:08 (local time) \xC2\xB7 updated 12 minutes ago"),
              std::string::npos);
    // The afternoon, 12 to 18 h: its temperatures, the highest pressure in mm Hg (1016.25 hPa),
    // the mean humidity, the strongest wind and where most of it comes from, the snow's sum.
    EXPECT_NE(html.find("Now \xC2\xB7 Afternoon, Saturday, 19 December"), std::string::npos);
    // Reads "−2…−1°" with a real minus sign and an ellipsis. The literal is split because a \x
    // escape takes in all hex digits that follow it, so "\x92" directly before "2" would be read
    // as one longer number.
    EXPECT_NE(html.find("<p class=\"big\">\xE2\x88\x92"
                        "2\xE2\x80\xA6\xE2\x88\x92"
                        "1°</p>"),
              std::string::npos);
    EXPECT_NE(html.find("<p class=\"sky-text\">Snow</p>"), std::string::npos);
    // 1016.25 hPa times about 0.75006 is 762.2, shown as 762.
    EXPECT_NE(html.find("762 mm Hg"), std::string::npos);
    EXPECT_NE(html.find("<dd>85%</dd>"), std::string::npos);
    EXPECT_NE(html.find("W 6 m/s</dd>"), std::string::npos);
    // The sum of the three snowy hours: 0.4 + 0.8 + 1.2 mm.
    EXPECT_NE(html.find("2.4 mm \xC2\xB7 70%"), std::string::npos);
    // The three periods after it, as the window's hint lists them.
    const auto evening = html.find("<p class=\"name\">Evening</p>");
    const auto night = html.find("<p class=\"name\">Night</p>");
    const auto morning = html.find("<p class=\"name\">Morning</p>");
    // A text that is not found gives npos, the largest value, so these two comparisons also fail
    // when the evening or the night is missing. A missing morning would pass them, which is why it
    // is checked on its own.
    EXPECT_LT(evening, night);
    EXPECT_LT(night, morning);
    EXPECT_NE(morning, std::string::npos);
    // Three days, each with its own lowest and highest temperature and precipitation.
    EXPECT_NE(html.find("<h2>3-day forecast</h2>"), std::string::npos);
    EXPECT_EQ(CountOf(html, "<li class=\"day\">"), 3u);
    // Monday is the third day after Saturday and Sunday. Searching from its heading onwards keeps
    // the values of today and tomorrow from matching.
    const auto monday = html.substr(html.find("<b>Monday</b>"));
    // Comparing the two positions ties 0° and −6° to the first high value after the heading, not
    // to one of a later day.
    EXPECT_EQ(monday.find("<span class=\"hi\">0°</span><span class=\"lo\">\xE2\x88\x92"
                          "6°</span>"),
              monday.find("<span class=\"hi\">"));
    EXPECT_NE(monday.find("7.2 mm"), std::string::npos);
    EXPECT_NE(html.find("<b>Today</b>"), std::string::npos);
    EXPECT_NE(html.find("<b>Tomorrow</b>"), std::string::npos);
    // Credited as the provider's licence asks.
    EXPECT_NE(html.find("<a href=\"https://open-meteo.com/\">Open-Meteo</a>"), std::string::npos);
    EXPECT_NE(html.find("https://creativecommons.org/licenses/by/4.0/\">CC BY 4.0</a>"),
              std::string::npos);
}

TEST(PageContent, TheSunOfTheTownsDay) {
    const std::string moscow = Page(DetailKind::Compact);
    const auto sun = moscow.find("<dt>Sunrise, sunset</dt><dd>");
    ASSERT_NE(sun, std::string::npos);
    // The searched text is 28 bytes long, so the sunrise starts right after it. The sunset follows
    // 7 bytes later, past five for "08:58" and two for the separator, hence 35. Only the hours are
    // compared, so a small difference in the computed minutes does no harm.
    EXPECT_EQ(moscow.substr(sun + 28, 2), "08"); // near 08:58 and 15:57
    EXPECT_EQ(moscow.substr(sun + 35, 2), "15");
    // Only the coordinates change. At almost 70° north the sun does not rise in late December, so
    // the page must say so in words where the two times would stand.
    auto tromso = MoscowFixture();
    tromso.Town.Latitude = 69.65;
    tromso.Town.Longitude = 18.96;
    EXPECT_NE(Page(DetailKind::Compact, PageLanguage::English, tromso).find("<dd>polar night</dd>"),
              std::string::npos);
    EXPECT_NE(
        Page(DetailKind::Compact, PageLanguage::Russian, tromso).find("<dd>полярная ночь</dd>"),
        std::string::npos);
}

// The periods and the day list are independent of the charts: the compact page has periods but no
// chart, the mobile page a chart but no periods. The counts are exact, so a section added to a
// kind has to be entered in this table.
TEST(PageContent, EachKindHasItsOwnLayout) {
    const struct {
        DetailKind Kind;
        const char* BodyClass;
        std::size_t Charts;
        std::size_t Days;
        bool Periods;
    } cases[] = {
        {DetailKind::Compact, "compact", 0, 3, true}, {DetailKind::Town, "wide", 1, 3, true},
        {DetailKind::FiveDays, "wide", 1, 5, false},  {DetailKind::SevenDays, "wide", 1, 7, false},
        {DetailKind::Mobile, "narrow", 1, 8, false}, // all eight days the fixture has
    };
    for (const auto& c : cases) {
        const std::string html = Page(c.Kind);
        // The link to the page being shown, with the quote that closes its address and the
        // attribute that marks it as the current one. A mark on another kind's link would not
        // match.
        const std::string here =
            feeds::DetailAddressOf({c.Kind, PageLanguage::English, kTownId}) + "\" aria-current";
        EXPECT_NE(html.find("<body class=\"" + std::string(c.BodyClass) + "\">"),
                  std::string::npos);
        EXPECT_NE(html.find(here), std::string::npos) << c.BodyClass;
        EXPECT_EQ(ChartsOf(html).size(), c.Charts) << c.BodyClass;
        EXPECT_EQ(CountOf(html, "<li class=\"day\">"), c.Days) << c.BodyClass;
        EXPECT_EQ(html.find("<section class=\"periods\">") != std::string::npos, c.Periods);
        EXPECT_NE(html.find("<section class=\"card now\">"), std::string::npos);
        // Another language's page of the same kind is one link away.
        EXPECT_NE(html.find(feeds::DetailPathOf({c.Kind, PageLanguage::Russian, kTownId})),
                  std::string::npos);
    }
}

TEST(PageContent, ACutOffLastDayIsLeftOut) {
    auto forecast = MoscowFixture();
    // Eight days are 192 hours; 182 remain, which is seven whole days and 14 hours.
    forecast.Hours.resize(forecast.Hours.size() - 10); // the eighth day keeps 14 hours
    const std::string html = Page(DetailKind::Mobile, PageLanguage::English, forecast);
    EXPECT_EQ(CountOf(html, "<li class=\"day\">"), 7u);
    // The heading counts the days actually listed, so it must fall to 7 as well.
    EXPECT_NE(html.find("<h2>7-day forecast</h2>"), std::string::npos);
}

TEST(PageContent, HoursWithoutValuesGiveDashesNotNumbers) {
    auto forecast = MoscowFixture();
    // Each hour keeps its time but loses its values, so the page still has days and periods to lay
    // out and must fill them without numbers.
    for (auto& h : forecast.Hours) {
        feeds::HourlySample empty;
        empty.Time = h.Time;
        h = empty;
    }
    for (const auto kind : feeds::kAllDetailKinds) {
        const std::string page = Page(kind, PageLanguage::English, forecast);
        // The search starts behind the style sheet, so that CSS rules cannot be taken for content.
        const std::string html = page.substr(page.find("</style>"));
        EXPECT_EQ(html.find("nan"), std::string::npos);
        EXPECT_EQ(html.find("inf"), std::string::npos);
        EXPECT_EQ(html.find("<polyline"), std::string::npos);
        EXPECT_EQ(html.find("<rect class=\"bar\""), std::string::npos);
        // The dash is an en dash, standing where the temperatures would be.
        EXPECT_NE(html.find("<p class=\"big\">\xE2\x80\x93</p>"), std::string::npos);
        EXPECT_NE(html.find("No data"), std::string::npos);
    }
}

TEST(PageContent, AGlitchOfTheProviderLeavesTheChartReadable) {
    auto forecast = MoscowFixture();
    // Three impossible values in a row: an absurd temperature at 20 h, negative precipitation at
    // 21 h and an absurd amount at 22 h. They must be treated as missing, since drawing 1e9
    // degrees to scale would flatten the real line.
    forecast.Hours[20].Temperature = 1e9;
    forecast.Hours[21].Precipitation = -3;
    forecast.Hours[22].Precipitation = 1e12;
    const auto charts = ChartsOf(Page(DetailKind::Town, PageLanguage::English, forecast));
    ASSERT_EQ(charts.size(), 1u);
    const auto ticks = charts[0].Texts("ytick");
    EXPECT_LE(ticks.size(), 8u);
    EXPECT_GE(charts[0].DegreesAt(ticks.back().Y), -1); // the scale of the weather, near 0°
    const auto runs = charts[0].Lines("temp");          // one gap of 19 and 20 h
    ASSERT_EQ(runs.size(), 2u);
    // With 20 h dropped next to the empty 19 h, the line resumes at 21 h and runs to hour 37,
    // which is 17 points.
    EXPECT_EQ(runs[1].size(), 17u);
    // The bars of 15, 16 and 17 h remain; the two false amounts add none.
    EXPECT_EQ(charts[0].BarsInMillimetres().size(), 3u);
}

// Beyond the translated words, the numbers follow Russian custom: "2,4" and "55,75°" have a
// decimal comma. The town's name stays "Moscow", because it comes from the forecast and not from
// the page's texts.
TEST(PageContent, RussianPagesInRussian) {
    const std::string html = Page(DetailKind::Town, PageLanguage::Russian);
    for (const char* text : {
             "<html lang=\"ru\">",
             "<title>Погода: Moscow \xC2\xB7 Сегодня</title>",
             "Прогноз от 14:08 (местное время) \xC2\xB7 обновлено 12 минут назад",
             "Сейчас \xC2\xB7 День, суббота, 19 декабря",
             "762 мм рт. ст.",
             "З 6 м/с",
             "2,4 мм \xC2\xB7 70%",
             "<h2>Прогноз на 3 дня</h2>",
             "<b>Сегодня</b>",
             "<b>Понедельник</b>",
             "<p class=\"name\">Вечер</p>",
             "55,75°\xC2\xA0с. ш., 37,62°\xC2\xA0в. д.",
             ">English</a>",
             "Данные о погоде:",
         }) {
        EXPECT_NE(html.find(text), std::string::npos) << text;
    }
    // An English text left among the Russian ones would show here.
    EXPECT_EQ(html.find("minutes"), std::string::npos);
    EXPECT_NE(Page(DetailKind::SevenDays, PageLanguage::Russian).find("<h2>Прогноз на 7 дней</h2>"),
              std::string::npos);
    // Russian temperatures above zero carry their sign, as Russian forecasts write them.
    EXPECT_NE(Page(DetailKind::SevenDays, PageLanguage::Russian).find(">+2°<"), std::string::npos);
    // The same forecast in English, where the plus sign must not appear.
    EXPECT_EQ(Page(DetailKind::SevenDays).find(">+2°<"), std::string::npos);
}

// Russian has three forms after a number: "день" for 1, "дня" for 2 and 4, "дней" for 5 and 10. A
// single day is a special case in English only, where the heading is "Today" without a count.
TEST(PageContent, TheDaysHeadingCountsInBothLanguages) {
    const struct {
        std::size_t Days;
        const char* English;
        const char* Russian;
    } cases[] = {
        {1, "Today", "Прогноз на 1 день"},
        {2, "2-day forecast", "Прогноз на 2 дня"},
        {4, "4-day forecast", "Прогноз на 4 дня"},
        {5, "5-day forecast", "Прогноз на 5 дней"},
        {10, "10-day forecast", "Прогноз на 10 дней"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(feeds::kEnglishTexts.DaysHeading(c.Days), c.English);
        EXPECT_EQ(feeds::kRussianTexts.DaysHeading(c.Days), c.Russian);
    }
}

// Ages are cut down to whole units, never rounded up: 59 s is still "just now", and 2 h 59 min is
// "2 hours". The Russian rows cover the endings, where 21 goes with 1 ("минуту") but 11 does not
// ("минут"). Hours are still used at 47 h, and days by the fifth day.
TEST(PageContent, TheAgeOfTheDataInBothLanguages) {
    const struct {
        std::int64_t Seconds;
        const char* English;
        const char* Russian;
    } cases[] = {
        {0, "updated just now", "обновлено только что"},
        {59, "updated just now", "обновлено только что"},
        {60, "updated 1 minute ago", "обновлено 1 минуту назад"},
        {3 * 60, "updated 3 minutes ago", "обновлено 3 минуты назад"},
        {11 * 60, "updated 11 minutes ago", "обновлено 11 минут назад"},
        {21 * 60, "updated 21 minutes ago", "обновлено 21 минуту назад"},
        {44 * 60, "updated 44 minutes ago", "обновлено 44 минуты назад"},
        {3600, "updated 1 hour ago", "обновлено 1 час назад"},
        {2 * 3600 + 59 * 60, "updated 2 hours ago", "обновлено 2 часа назад"},
        {47 * 3600, "updated 47 hours ago", "обновлено 47 часов назад"},
        {5 * 86400, "updated 5 days ago", "обновлено 5 дней назад"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(feeds::kEnglishTexts.UpdatedAgo(c.Seconds), c.English);
        EXPECT_EQ(feeds::kRussianTexts.UpdatedAgo(c.Seconds), c.Russian);
    }
    // A fetch time after the page's clock (clocks apart) is no negative age.
    auto forecast = MoscowFixture();
    // Ten minutes ahead of the page's time, so the age comes out as -600 s and must read like an
    // age of zero.
    forecast.FetchedAt = kNow + 600;
    EXPECT_NE(Page(DetailKind::Compact, PageLanguage::English, forecast).find("updated just now"),
              std::string::npos);
}

} // namespace
} // namespace nimbora::test
