// The pages through the real feed service: nimbora-feeds against the fake provider on
// loopback draws the provider's hours where they belong, names the town in the language of
// the path, and a browser shows its Russian town page; the real plug-in in veskel opens
// addresses of those pages from its menu and on a double click.

#include "tests/feeds/pages/Chromium.h"
#include "tests/feeds/pages/PageReader.h"
#include "tests/support/FakeWeatherProvider.h"
#include "tests/support/FeedsService.h"
#include "tests/support/Files.h"
#include "tests/support/LoopbackOnly.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

#include <cmath>
#include <filesystem>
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
    town.Id = kTown;
    town.Names = {{"en", "Moscow"}, {"ru", "Москва"}};
    town.Region = "Moscow";
    town.Country = "Russia";
    town.Latitude = 55.75222;
    town.Longitude = 37.61556;
    town.TimeZone = "Europe/Moscow";
    town.UtcOffset = kUtcOffset;
    town.Weather = [](std::int64_t time) {
        const int hour = LocalHour(time);
        const bool rain = hour >= 12 && hour < 15;
        FakeHour h;
        h.Temperature = 10 + hour / 10.0;
        h.Apparent = 8 + hour / 10.0;
        h.Pressure = 1013;
        h.WindSpeed = 3;
        h.WindDirection = 200;
        h.Humidity = 70;
        h.CloudCover = 40;
        h.Precipitation = rain ? 0.5 : 0;
        h.Probability = 20;
        h.Code = rain ? 61 : 1;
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
        ASSERT_EQ(feed.Status, 200) << feed.Body;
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
    ASSERT_EQ(town.Status, 200);
    EXPECT_NE(town.Body.find("<h1>Moscow</h1>"), std::string::npos);
    EXPECT_NE(town.Body.find("updated just now"), std::string::npos);
    const auto charts = ChartsOf(town.Body);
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
    ASSERT_EQ(russian.Status, 200);
    EXPECT_NE(russian.Body.find("<h1>Москва</h1>"), std::string::npos);
    EXPECT_NE(russian.Body.find("<h2>Прогноз на 7 дней</h2>"), std::string::npos);
    EXPECT_EQ(service->Get("/ru/towns7/524902.htm").Status, 404);

    // The units the address names, else those of the browser's country. A query that names
    // no units gets the browser's and is never written back into the page.
    const struct {
        std::string Target;
        std::vector<std::string> Headers;
        const char* Current; // the units link marked as this page's
    } asked[] = {
        {"/en/towns/524901.htm?units=f,mph,inhg", {}, "?units=f,mph,inhg\" aria-current"},
        {"/en/towns/524901.htm",
         {"Accept-Language: en-US,en;q=0.8"},
         "?units=f,mph,inhg\" aria-current"},
        {"/en/towns/524901.htm?units=%3Cscript%3Ealert(1)%3C/script%3E&q=" + std::string(3000, 'x'),
         {"Accept-Language: de-DE"},
         "?units=c,kmh,hpa\" aria-current"},
    };
    for (const auto& a : asked) {
        const auto page = service->Get(a.Target, a.Headers);
        ASSERT_EQ(page.Status, 200) << a.Target.substr(0, 60);
        EXPECT_NE(page.Body.find(a.Current), std::string::npos) << a.Target.substr(0, 60);
        EXPECT_EQ(page.Body.find("alert"), std::string::npos);
        EXPECT_EQ(page.Body.find("xxxxxxxx"), std::string::npos);
    }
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

struct MenuCase {
    const char* Name;
    const char* Plugin;
    int Details;      // the "Details" setting: which page the window opens
    const char* Path; // of that page, town 524901
    const char* Lang;
    const char* Town; // as the page names it
};

void PrintTo(const MenuCase& c, std::ostream* out) {
    *out << c.Name;
}

class DetailMenu : public PageService, public ::testing::WithParamInterface<MenuCase> {};

// The lines of the shell's report that start with what.
std::vector<std::string> LinesStarting(const std::string& text, const std::string& what) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, what.size(), what) == 0) {
            lines.push_back(text.substr(at, end - at));
        }
        at = end + 1;
    }
    return lines;
}

TEST_P(DetailMenu, TheWindowsDetailCommandsOpenAPageOfTheService) {
    const MenuCase& c = GetParam();
    ClearProxyEnvironment();
    ASSERT_TRUE(service->Started()) << service->Errors();

    // The plug-in beside a defaults file of its own: the build's skin and texts, the service
    // as its proxy, one town, the page kind under test.
    const std::string name = std::filesystem::path(c.Plugin).filename();
    const std::string plugin = temp.File(name);
    std::filesystem::create_symlink(c.Plugin, plugin);
    std::string defaults =
        ReadFile(std::string(c.Plugin).replace(std::string(c.Plugin).size() - 3, 3, ".defaults"));
    const std::size_t folderLine = defaults.find("Folder=");
    defaults.replace(folderLine, defaults.find('\n', folderLine) - folderLine,
                     "Folder=" NIMBORA_SKIN_DIR);
    for (const char* key : {"\ntounid", "\nProxyAdress=", "\nDetails="}) {
        for (std::size_t at = defaults.find(key); at != std::string::npos;
             at = defaults.find(key)) {
            defaults.erase(at + 1, defaults.find('\n', at + 1) - at);
        }
    }
    defaults += "ProxyAdress=127.0.0.1:" + std::to_string(service->Port()) +
                "\ntounid=524901\nDetails=" + std::to_string(c.Details) + "\n";
    ASSERT_TRUE(WriteFile(plugin.substr(0, plugin.size() - 3) + ".defaults", defaults));
    ASSERT_TRUE(WriteFile(temp.File("script"),
                          "wait 20000\nrclick 1 90,50\nmenu 1027\ndblclick 1 90,50\nquit\n"));
    std::filesystem::create_directories(temp.File("plugin-cache"));
    const ProcessResult run =
        RunProcess({VESKEL_PROGRAM,
                    {"run", "--offscreen", "--config-dir", temp.File("config"), "--script",
                     temp.File("script"), plugin},
                    // As the demo runs it: the pages on the demo's own service.
                    {"temp=" + temp.File("plugin-cache"),
                     "NIMBORA_FEEDS_ADDRESS=127.0.0.1:" + std::to_string(service->Port())}},
                   {}, std::chrono::seconds(60));
    const std::string report = run.Out + run.Err;
    ASSERT_EQ(run.Status, 0) << report;

    // "Detail..." and the double click each open the town's page of the chosen kind on the
    // service that NIMBORA_FEEDS_ADDRESS names, this test's: the page is there.
    const std::string address = "http://127.0.0.1:" + std::to_string(service->Port()) +
                                std::string(c.Path) + "?units=c,ms,mmhg";
    const auto opened = LinesStarting(report, "open ");
    EXPECT_EQ(opened, std::vector<std::string>(2, "open \"" + address + "\"")) << report;
    const auto page = service->Get(c.Path);
    ASSERT_EQ(page.Status, 200);
    EXPECT_NE(page.Body.find(std::string("<html lang=\"") + c.Lang + "\">"), std::string::npos);
    EXPECT_NE(page.Body.find(std::string("<h1>") + c.Town + "</h1>"), std::string::npos);
    EXPECT_NE(page.Body.find(std::string(c.Path) + "?units=c,ms,mmhg\" aria-current"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Builds, DetailMenu,
                         ::testing::Values(MenuCase{"en_town", NIMBORA_PLUGIN_EN, 1,
                                                    "/en/towns/524901.htm", "en", "Moscow"},
                                           MenuCase{"ru_mobile", NIMBORA_PLUGIN_RU, 4,
                                                    "/ru/mtowns/524901.htm", "ru", "Москва"}),
                         [](const ::testing::TestParamInfo<MenuCase>& one) {
                             return std::string(one.param.Name);
                         });

} // namespace
} // namespace nimbora::test
