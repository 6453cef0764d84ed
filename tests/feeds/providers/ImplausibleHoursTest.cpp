// Numbers no weather can have, and hours outside the years a provider serves, are refused by
// both providers' readers and by the cache's reader: a feed never carries a wrapped, clamped
// or made-up value, and a kept record from before 1970 never reaches the clock.

#include "feeds/directory/CacheRecords.h"
#include "feeds/feedxml/FeedXml.h"
#include "feeds/metno/MetNorwayAnswers.h"
#include "feeds/openmeteo/OpenMeteoAnswers.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>

namespace nimbora::feeds {
namespace {

using nlohmann::json;

// Why an answer was refused; empty when it was not.
template <typename T>
std::string ReasonOf(const ProviderAnswer<T>& answer) {
    return answer ? std::string() : answer.Error();
}

constexpr std::int64_t kFirst = 1797638400; // 2026-12-19 00:00 UTC
constexpr int kHours = 48;

const TownInfo kBerlin{2950159, "Berlin", "", "", 52.52, 13.41, "Europe/Berlin"};

// A sound hour; a case changes one value of the hour in the middle.
HourlySample Mild(std::int64_t t) {
    return {t, 5.4, 2.6, 1013.25, 4.4, 270.0, 81.0, 90.0, 0.3, 70.0, 61};
}

struct Case {
    const char* name;
    std::function<void(HourlySample&)> change;
    const char* says; // the reason's words
};

const Case kCases[] = {
    {"a sound hour", [](HourlySample&) {}, ""},
    {"the coldest a place has been", [](HourlySample& h) { h.Temperature = -89.2; }, ""},
    {"calm, dry, clear",
     [](HourlySample& h) {
         h.WindSpeed = 0;
         h.Humidity = 0;
         h.Precipitation = 0;
         h.WeatherCode = 0;
     },
     ""},
    {"3e9 degrees", [](HourlySample& h) { h.Temperature = 3e9; }, "temperature of 3e+09"},
    {"-1e300 degrees", [](HourlySample& h) { h.Temperature = -1e300; }, "temperature of -1e+300"},
    {"just past 70 degrees", [](HourlySample& h) { h.Temperature = 70.1; }, "temperature"},
    {"felt -101 degrees", [](HourlySample& h) { h.ApparentTemperature = -101; }, "felt"},
    {"humidity 101 %", [](HourlySample& h) { h.Humidity = 101; }, "humidity of 101"},
    {"humidity -1 %", [](HourlySample& h) { h.Humidity = -1; }, "humidity of -1"},
    {"wind 121 m/s", [](HourlySample& h) { h.WindSpeed = 121; }, "wind speed of 121"},
    {"pressure 849 hPa", [](HourlySample& h) { h.PressureHpa = 849; }, "pressure of 849"},
    {"pressure 1101 hPa", [](HourlySample& h) { h.PressureHpa = 1101; }, "pressure of 1101"},
    {"negative rain", [](HourlySample& h) { h.Precipitation = -0.1; }, "precipitation of -0.1"},
    {"weather code 42", [](HourlySample& h) { h.WeatherCode = 42; }, "weather code 42"},
};

// Open-Meteo's answer with the hours, in the fields the reader takes.
std::string OpenMeteoAnswer(const std::vector<HourlySample>& hours) {
    json hourly = json::object();
    const auto column = [&](const char* key, auto field) {
        json values = json::array();
        for (const HourlySample& h : hours) {
            values.push_back(h.*field ? json(*(h.*field)) : json());
        }
        hourly[key] = values;
    };
    json times = json::array();
    for (const HourlySample& h : hours) {
        times.push_back(h.Time);
    }
    hourly["time"] = times;
    column("temperature_2m", &HourlySample::Temperature);
    column("apparent_temperature", &HourlySample::ApparentTemperature);
    column("pressure_msl", &HourlySample::PressureHpa);
    column("wind_speed_10m", &HourlySample::WindSpeed);
    column("wind_direction_10m", &HourlySample::WindDirection);
    column("relative_humidity_2m", &HourlySample::Humidity);
    column("cloud_cover", &HourlySample::CloudCover);
    column("precipitation", &HourlySample::Precipitation);
    column("precipitation_probability", &HourlySample::PrecipitationProbability);
    column("weather_code", &HourlySample::WeatherCode);
    return json{{"utc_offset_seconds", 3600}, {"hourly", hourly}}.dump();
}

// MET Norway's compact answer; codes 0 and 61 as their symbols, any other code as a symbol
// that MET Norway does not define.
std::string MetNorwayAnswer(const std::vector<HourlySample>& hours) {
    json series = json::array();
    for (const HourlySample& h : hours) {
        char stamp[32];
        const std::time_t seconds = static_cast<std::time_t>(h.Time);
        std::tm utc{};
        gmtime_r(&seconds, &utc);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
        const json details = {
            {"air_temperature", *h.Temperature}, {"air_pressure_at_sea_level", *h.PressureHpa},
            {"wind_speed", *h.WindSpeed},        {"wind_from_direction", *h.WindDirection},
            {"relative_humidity", *h.Humidity},  {"cloud_area_fraction", *h.CloudCover}};
        const char* code = h.WeatherCode == 61  ? "lightrain"
                           : h.WeatherCode == 0 ? "clearsky_day"
                                                : "greenrain";
        json next = json::object();
        next["summary"] = {{"symbol_code", code}};
        next["details"] = {{"precipitation_amount", *h.Precipitation}};
        json data = json::object();
        data["instant"] = {{"details", details}};
        data["next_1_hours"] = next;
        json step = json::object();
        step["time"] = stamp;
        step["data"] = data;
        series.push_back(step);
    }
    return json{{"properties", {{"timeseries", series}}}}.dump();
}

std::vector<HourlySample> HoursWith(const Case& c) {
    std::vector<HourlySample> hours;
    for (int i = 0; i < kHours; ++i) {
        hours.push_back(Mild(kFirst + 3600LL * i));
    }
    c.change(hours[kHours / 2]);
    return hours;
}

TEST(ImplausibleHours, BothProvidersAndTheCacheRefuseValuesNoWeatherHas) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<HourlySample> hours = HoursWith(c);
        const bool sound = std::string_view(c.says).empty();

        const auto open = ReadForecastAnswer(OpenMeteoAnswer(hours), kBerlin, kFirst);
        EXPECT_EQ(open.Ok(), sound) << ReasonOf(open);
        EXPECT_NE(ReasonOf(open).find(c.says), std::string::npos) << ReasonOf(open);

        // MET Norway gives no felt temperature, and names its weather by symbols.
        const bool feltOnly = std::string_view(c.says) == "felt";
        const auto met = ReadLocationforecast(MetNorwayAnswer(hours), kBerlin, kFirst);
        EXPECT_EQ(met.Ok(), sound || feltOnly) << ReasonOf(met);
        const bool symbol = std::string_view(c.says) == "weather code 42";
        EXPECT_NE(ReasonOf(met).find(feltOnly ? ""
                                     : symbol ? "symbol"
                                              : c.says),
                  std::string::npos)
            << ReasonOf(met);

        // A record written by an older build, or planted, with the hour in it.
        HourlyForecast forecast;
        forecast.Town = kBerlin;
        forecast.Provider = "p";
        forecast.ProviderUrl = "u";
        forecast.FetchedAt = kFirst;
        forecast.Hours = hours;
        EXPECT_EQ(ReadForecastRecord(WriteForecastRecord(forecast), kBerlin.Id).has_value(), sound);
    }
}

TEST(ImplausibleHours, HoursOutsideTheProvidersYearsAreRefused) {
    for (const std::int64_t first :
         {std::int64_t{-994425904}, std::int64_t{-3600 * 24}, std::int64_t{0},
          std::int64_t{4102444800}, std::int64_t{9'000'000'000'000'000'000}}) {
        SCOPED_TRACE(first);
        std::vector<HourlySample> hours;
        for (int i = 0; i < kHours; ++i) {
            hours.push_back(Mild(first + 3600LL * i));
        }
        const auto open = ReadForecastAnswer(OpenMeteoAnswer(hours), kBerlin, kFirst);
        EXPECT_FALSE(open);
        EXPECT_NE(ReasonOf(open).find("outside 2000 to 2100"), std::string::npos) << ReasonOf(open);
        HourlyForecast forecast;
        forecast.Town = kBerlin;
        forecast.Provider = "p";
        forecast.ProviderUrl = "u";
        forecast.Hours = hours;
        EXPECT_FALSE(ReadForecastRecord(WriteForecastRecord(forecast), kBerlin.Id));
    }
}

// The fuzzer's finding: a kept record whose one hour lies in 1938. Refused whole; and a
// forecast that never went through a reader still builds a feed without reading outside its
// tables, its periods and weekdays floored.
TEST(ImplausibleHours, AnHourBefore1970MakesNoFeedAndNoNegativeIndex) {
    std::ifstream file(FUZZ_CORPUS_DIR "/provider/hour-before-1970");
    ASSERT_TRUE(file.is_open());
    const std::string input((std::istreambuf_iterator<char>(file)), {});
    ASSERT_GT(input.size(), 1u);
    EXPECT_FALSE(ReadForecastRecord(input.substr(1), 2950159));

    HourlyForecast forecast;
    forecast.Town = kBerlin;
    forecast.Town.TimeZone = "Etc/GMT+5";
    const std::int64_t first = -994425904 / 3600 * 3600 - 3600;
    for (int i = 0; i < kHours; ++i) {
        forecast.Hours.push_back(Mild(first + 3600LL * i));
    }
    const BuiltFeed feed = BuildFeed(forecast, "Berlin", FeedLanguage::English, first + 7200);
    ASSERT_TRUE(feed) << feed.Error();
    // 07:00 on Tuesday, 28 June 1938 (the feed counts weekdays from Sunday): the morning,
    // the day and the evening, then Wednesday's night.
    const std::string& xml = feed.Value();
    const std::size_t at = xml.find("<FORECAST ");
    ASSERT_NE(at, std::string::npos) << xml;
    const std::string morning =
        "<FORECAST day=\"28\" month=\"06\" year=\"1938\" hour=\"09\" tod=\"1\" weekday=\"3\">";
    EXPECT_EQ(xml.substr(at, morning.size()), morning);
    EXPECT_NE(xml.find("day=\"29\" month=\"06\" year=\"1938\" hour=\"03\" tod=\"0\" "
                       "weekday=\"4\""),
              std::string::npos)
        << xml;
}

} // namespace
} // namespace nimbora::feeds
