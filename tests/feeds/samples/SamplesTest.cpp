// The samples source: feeds re-dated to the day asked for, one feed per sample town with the
// town's name and sky.

#include "base/text/UrlText.h"
#include "feeds/samples/FeedRedating.h"
#include "feeds/samples/SampleTowns.h"
#include "forecast/ParseForecasts.h"

#include <gtest/gtest.h>
#include <set>

namespace nimbora::test {
namespace {

using feeds::samples::Day;

std::string Feed(const std::string& forecasts) {
    return "<?xml version=\"1.0\"?><TOWN sname=\"X\">" + forecasts + "</TOWN>";
}

std::string Period(const char* date) { // "day=\"..\" month=\"..\" year=\"..\""
    return std::string("<FORECAST ") + date + " hour=\"03\" tod=\"0\" weekday=\"6\"></FORECAST>";
}

TEST(RedateFeed, MovesEveryPeriodByTheFirstOnesDistanceToTheDay) {
    const std::string feed = Feed(Period("day=\"18\" month=\"12\" year=\"2026\"") +
                                  Period("day=\"19\" month=\"12\" year=\"2026\""));
    struct Case {
        Day To;
        std::string First, Second;
    } const cases[] = {
        {{2026, 12, 18},
         "day=\"18\" month=\"12\" year=\"2026\" hour=\"03\" tod=\"0\" weekday=\"6\"",
         "day=\"19\" month=\"12\" year=\"2026\" hour=\"03\" tod=\"0\" weekday=\"7\""},
        // across a month's end in a year without 29 February, and a year's end
        {{2026, 2, 28},
         "day=\"28\" month=\"02\" year=\"2026\" hour=\"03\" tod=\"0\" weekday=\"7\"",
         "day=\"01\" month=\"03\" year=\"2026\" hour=\"03\" tod=\"0\" weekday=\"1\""},
        {{2027, 12, 31},
         "day=\"31\" month=\"12\" year=\"2027\" hour=\"03\" tod=\"0\" weekday=\"6\"",
         "day=\"01\" month=\"01\" year=\"2028\" hour=\"03\" tod=\"0\" weekday=\"7\""},
    };
    for (const Case& c : cases) {
        const std::string moved = feeds::samples::RedateFeed(feed, c.To);
        EXPECT_EQ(moved, Feed("<FORECAST " + c.First + "></FORECAST><FORECAST " + c.Second +
                              "></FORECAST>"))
            << c.To.year << "-" << c.To.month << "-" << c.To.day;
    }
    // A period whose date cannot be read stays as it is.
    const std::string odd = Feed(Period("day=\"x\" month=\"12\" year=\"2026\""));
    EXPECT_EQ(feeds::samples::RedateFeed(odd, {2027, 1, 1}), odd);
}

// Every town's feed reads as a forecast of today with the town's own name, and the towns of
// each build show different skies by day.
TEST(SampleTowns, EveryTownsFeedIsAForecastOfTodayUnderItsName) {
    const Day today{2027, 3, 9};
    std::set<std::pair<std::string, int>> dayIcons;
    for (const feeds::samples::SampleTown& town : feeds::samples::SampleTowns()) {
        const std::optional<std::string> feed =
            feeds::samples::SampleFeed(town.id, NIMBORA_SAMPLES_DIR, today);
        ASSERT_TRUE(feed) << town.id;
        TForecasts forecasts;
        ASSERT_TRUE(ParseForecasts(*feed, 0.0, forecasts)) << town.id;
        EXPECT_EQ(forecasts.Town, town.townName);
        if (std::string(town.sample) == "forecast-en.xml" ||
            std::string(town.townName).find("%D0") != std::string::npos) {
            EXPECT_EQ(text::UrlDecode(forecasts.Town), town.shownName); // ASCII or UTF-8 names
        }
        EXPECT_EQ(forecasts.Periods[0].Day, 9);
        EXPECT_EQ(forecasts.Periods[0].Month, 3);
        EXPECT_EQ(forecasts.Periods[0].Year, 2027);
        ASSERT_TRUE(forecasts.DayPeriod);
        EXPECT_TRUE(
            dayIcons.emplace(town.sample, forecasts.Periods[*forecasts.DayPeriod].Icon).second)
            << town.shownName << " has the sky of another town";
    }
    EXPECT_FALSE(
        feeds::samples::SampleFeed(feeds::samples::kFailingTownId, NIMBORA_SAMPLES_DIR, today));
    EXPECT_FALSE(feeds::samples::SampleFeed(1, NIMBORA_SAMPLES_DIR, today));
}

} // namespace
} // namespace nimbora::test
