// The pages through the real feed service: nimbora-feeds against the fake provider on
// loopback draws the provider's hours where they belong, names the town in the language of
// the path, and a browser shows its Russian town page.

#include "tests/feeds/pages/Chromium.h"
#include "tests/feeds/pages/PageReader.h"
#include "tests/support/FakeWeatherProvider.h"
#include "tests/support/FeedsService.h"
#include "tests/support/TempFolder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace nimbora::test {
namespace {

constexpr std::int64_t kTown = 524901;
constexpr int kUtcOffset = 3 * 3600;

// The local hour of a moment in Moscow (UTC+3 all year).
int LocalHour(std::int64_t time) {
    return static_cast<int>((time + kUtcOffset) / 3600 % 24);
}

// Moscow with a temperature that tells its local hour: 10 °C plus a tenth of the hour, and
// rain from 12 to 15 h.
FakeTown Moscow() {
    FakeTown town;
    town.id = kTown;
    town.names = {{"en", "Moscow"}, {"ru", "Москва"}};
    town.region = "Moscow";
    town.country = "Russia";
    town.latitude = 55.75222;
    town.longitude = 37.61556;
    town.timeZone = "Europe/Moscow";
    town.utcOffset = kUtcOffset;
    town.weather = [](std::int64_t time) {
        const int hour = LocalHour(time);
        const bool rain = hour >= 12 && hour < 15;
        FakeHour h;
        h.temperature = 10 + hour / 10.0;
        h.apparent = 8 + hour / 10.0;
        h.pressure = 1013;
        h.windSpeed = 3;
        h.windDirection = 200;
        h.humidity = 70;
        h.cloudCover = 40;
        h.precipitation = rain ? 0.5 : 0;
        h.probability = 20;
        h.code = rain ? 61 : 1;
        return h;
    };
    return town;
}

class PageService : public ::testing::Test {
protected:
    PageService() {
        fake.AddTown(Moscow());
        const std::string cache = temp.File("cache");
        ::mkdir(cache.c_str(), 0700);
        service = std::make_unique<FeedsService>(
            FEEDS_PROGRAM,
            std::vector<std::string>{"serve", "--listen", "127.0.0.1:0", "--source", "open-meteo",
                                     "--api-base", fake.Base(), "--cache-dir", cache});
    }

    // The plug-in's request for the town's feed, after which the service holds its forecast.
    void FetchFeed(const char* language) {
        const auto feed = service->Get("http://127.0.0.1/xml/524901_1.xml",
                                       {std::string("Accept-Language: ") + language});
        ASSERT_EQ(feed.status, 200) << feed.body;
    }

    TempFolder temp;
    FakeWeatherProvider fake;
    std::unique_ptr<FeedsService> service;
};

TEST_F(PageService, ThePageDrawsTheProvidersHoursInTheTownsTime) {
    ASSERT_TRUE(service->Started()) << service->Errors();
    FetchFeed("en");
    FetchFeed("ru");

    const auto town = service->Get("/en/towns/524901.htm");
    ASSERT_EQ(town.status, 200);
    EXPECT_NE(town.body.find("<h1>Moscow</h1>"), std::string::npos);
    EXPECT_NE(town.body.find("updated just now"), std::string::npos);
    const auto charts = ChartsOf(town.body);
    ASSERT_EQ(charts.size(), 1u);
    const auto runs = charts[0].Lines("temp");
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].size(), 24u);
    // Each hour's label ("15:00") stands over the point of that local hour's temperature.
    const auto labels = charts[0].Texts("xlabel");
    ASSERT_GE(labels.size(), 8u);
    for (const auto& label : labels) {
        const int hour = std::stoi(label.Text.substr(0, 2));
        int matched = 0;
        for (const auto& p : runs[0]) {
            if (std::fabs(p.X - label.X) < 0.2) {
                EXPECT_NEAR(charts[0].DegreesAt(p.Y), 10 + hour / 10.0, 0.06) << label.Text;
                ++matched;
            }
        }
        EXPECT_EQ(matched, 1) << label.Text;
    }
    // Rain from 12 to 15 h, within the coming day: three bars of 0.5 mm.
    const auto bars = charts[0].BarsInMillimetres();
    ASSERT_EQ(bars.size(), 3u);
    for (const auto& bar : bars) {
        EXPECT_NEAR(bar.Y, 0.5, 0.01);
    }

    const auto russian = service->Get("/ru/towns7/524901.htm");
    ASSERT_EQ(russian.status, 200);
    EXPECT_NE(russian.body.find("<h1>Москва</h1>"), std::string::npos);
    EXPECT_NE(russian.body.find("<h2>Прогноз на 7 дней</h2>"), std::string::npos);
    EXPECT_EQ(service->Get("/ru/towns7/524902.htm").status, 404);
}

TEST_F(PageService, ABrowserShowsTheRussianTownPage) {
    if (ChromiumProgram().empty()) {
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps installs it)";
    }
    ASSERT_TRUE(service->Started()) << service->Errors();
    FetchFeed("ru");
    ::mkdir(SCREENSHOT_DIR, 0755);
    ScreenshotRequest shot;
    shot.Url = "http://127.0.0.1:" + std::to_string(service->Port()) + "/ru/towns/524901.htm";
    shot.Png = std::string(SCREENSHOT_DIR) + "/service_town_ru.png";
    shot.ProfileDir = temp.File("profile");
    ::mkdir(shot.ProfileDir.c_str(), 0700);
    shot.Width = 960;
    shot.Height = 1640;
    ::unlink(shot.Png.c_str());
    const auto result = TakeScreenshot(shot);
    ASSERT_TRUE(result.Written) << result.Output;
    std::cout << "service_town_ru: " << result.Seconds << " s, " << shot.Png << "\n";
}

} // namespace
} // namespace nimbora::test
