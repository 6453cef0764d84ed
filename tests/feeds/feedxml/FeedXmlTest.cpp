// A feed as the plug-in reads it, and a town's name in the bytes each build shows right.

#include "feeds/feedxml/FeedXml.h"
#include "base/text/UrlText.h"
#include "feeds/feedxml/CodePages.h"
#include "forecast/ParseForecasts.h"

#include <gtest/gtest.h>

namespace nimbora::test {
namespace {

using feeds::FeedLanguage;

// A name is converted whole or not at all: "Tromsø" for the Russian build stays UTF-8 throughout
// because of its one "ø". Plain ASCII such as "Lisbon" has the same bytes either way.
TEST(NameBytesForBuild, TheBuildsCodePageWhenItHoldsTheNameElseUtf8) {
    struct Case {
        const char* Name;
        FeedLanguage Language;
        // In the second case "\xB9" and "1" are separate literals because a hex escape takes in
        // the hex digits that follow it; written together they would be one escape too large for a
        // char.
        std::string Bytes;
    } const cases[] = {
        {"Москва", FeedLanguage::Russian, "\xCC\xEE\xF1\xEA\xE2\xE0"},
        {"Ёлкино №1", FeedLanguage::Russian,
         "\xA8\xEB\xEA\xE8\xED\xEE \xB9"
         "1"},
        {"Москва", FeedLanguage::English, "Москва"}, // 1252 lacks Cyrillic
        {"Tromsø", FeedLanguage::English, "Troms\xF8"},
        {"Tromsø", FeedLanguage::Russian, "Tromsø"}, // 1251 lacks "ø"
        {"Œuilly–Ÿ", FeedLanguage::English, "\x8Cuilly\x96\x9F"},
        {"Zürich", FeedLanguage::English, "Z\xFCrich"},
        // Windows-1252 holds "Ã¼", but its bytes C3 BC read as UTF-8 "ü" in the shell.
        {"SÃ¼d", FeedLanguage::English, "SÃ¼d"},
        {"東京", FeedLanguage::English, "東京"},
        {"Lisbon", FeedLanguage::Russian, "Lisbon"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(feeds::NameBytesForBuild(c.Name, c.Language), c.Bytes) << c.Name;
    }
}

// The values repeat every six hours, and London's winter time is UTC, so hour i of the first day
// is also local hour i and the repeats line up with the periods. Only the pressure and the weather
// code tell the periods apart.
feeds::HourlyForecast Forecast(const std::string& name) {
    feeds::HourlyForecast forecast;
    forecast.Town = {2643743,  name,     "England",      "United Kingdom",
                     51.50853, -0.12574, "Europe/London"};
    forecast.Provider = "Open-Meteo (CC BY 4.0)";
    forecast.ProviderUrl = "https://open-meteo.com/";
    const std::int64_t first = 1798761600; // 2027-01-01 00:00 UTC
    forecast.FetchedAt = first;
    // Forty-eight hours reach to the end of 2 January, enough for four periods from 02:00 on the
    // 1st but not from 08:00 on the 2nd, which the last check of the test below relies on.
    for (int i = 0; i < 48; ++i) {
        feeds::HourlySample hour;
        hour.Time = first + 3600LL * i;
        hour.Temperature = -3 + i % 6;
        hour.ApparentTemperature = -8 + i % 6;
        hour.PressureHpa = 1000 + i;
        hour.WindSpeed = 2 + i % 3;
        hour.WindDirection = 180;
        hour.Humidity = 70 + i % 6;
        hour.CloudCover = 100;
        // The first six hours are snow and the rest overcast, so the night and the morning after
        // it must give different precipitation codes.
        hour.WeatherCode = i < 6 ? 73 : 3;
        hour.Precipitation = 0.5;
        forecast.Hours.push_back(hour);
    }
    return forecast;
}

TEST(BuildFeed, ThePluginReadsEveryValueAndTheName) {
    const std::int64_t now = 1798761600 + 2 * 3600; // 02:00 in London: night
    for (FeedLanguage language : {FeedLanguage::English, FeedLanguage::Russian}) {
        const feeds::BuiltFeed feed =
            feeds::BuildFeed(Forecast("Tromsø & <Co>"), "Tromsø & <Co>", language, now);
        ASSERT_TRUE(feed) << feed.Error();
        TForecasts read;
        ASSERT_TRUE(ParseForecasts(feed.Value(), 0.0, read)) << feed.Value();
        // The name passes through two layers, the feed's markup and URL encoding, so "&" and "<"
        // must survive both. The "ø" is one byte, F8, for the English build and two UTF-8 bytes
        // for the Russian one.
        EXPECT_EQ(text::UrlDecode(read.Town), language == FeedLanguage::English
                                                  ? std::string("Troms\xF8 & <Co>")
                                                  : std::string("Tromsø & <Co>"));
        const TForecast& night = read.Periods[0];
        EXPECT_EQ(night.Day, 1);
        EXPECT_EQ(night.Month, 1);
        EXPECT_EQ(night.Year, 2027);
        // The feed counts weekdays from Sunday as 1, so Friday is 6; PeriodSummary counts from
        // Monday, where it would be 5.
        EXPECT_EQ(night.Weekday, 6); // a Friday
        EXPECT_EQ(night.Tod, 0);
        EXPECT_EQ(night.Hour, 3);
        EXPECT_EQ(night.TemperatureMin, -3);
        EXPECT_EQ(night.TemperatureMax, 2);
        EXPECT_EQ(night.PressureMin, 750);
        EXPECT_EQ(night.PressureMax, 754); // 1005 hPa
        EXPECT_EQ(night.WindMin, 2);
        EXPECT_EQ(night.WindMax, 4);
        EXPECT_EQ(night.WindDirection, 4);
        // The highest of the hours' 70 to 75, not their mean of 72.5.
        EXPECT_EQ(night.RelWet, 75);
        EXPECT_EQ(night.Cloudiness, 3);
        EXPECT_EQ(night.Precipitation, 6);
        EXPECT_EQ(night.Icon, 7); // snow under an overcast sky
        EXPECT_EQ(read.Periods[1].Precipitation, 10);
        EXPECT_EQ(read.Periods[3].Tod, 3);
        ASSERT_TRUE(read.DayPeriod);
        // The periods run night, morning, day, evening from here, which puts the day at index 2.
        EXPECT_EQ(*read.DayPeriod, 2);
        EXPECT_NE(feed.Value().find("<HEAT min=\"-8\" max=\"-3\"/>"), std::string::npos);
        // Six hours of 0.5 mm: the two hours of the night already past at 02:00 count as well.
        EXPECT_NE(feed.Value().find("<PRECIPITATION amount=\"3.0\" unit=\"mm\"/>"),
                  std::string::npos);
        EXPECT_NE(
            feed.Value().find("<SOURCE name=\"Open-Meteo (CC BY 4.0)\" "
                              "url=\"https://open-meteo.com/\" fetched=\"2027-01-01T00:00:00Z\""),
            std::string::npos);
    }
    // Now is 08:00 on 2 January, so the fourth period would end at 06:00 on the 3rd, six hours
    // beyond the last sample.
    const feeds::BuiltFeed late =
        feeds::BuildFeed(Forecast("London"), "London", FeedLanguage::English, now + 30 * 3600);
    ASSERT_FALSE(late);
    EXPECT_NE(late.Error().find("hours"), std::string::npos) << late.Error();
}

} // namespace
} // namespace nimbora::test
