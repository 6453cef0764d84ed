// The plug-in end to end in veskel offscreen, with the feed service as its proxy: the samples
// source as scripts/run gives it, and the provider source against the fake provider, in both
// builds, with a store seeded from a defaults file with three towns and the proxy; and the hint
// of a window whose load fails, with the cause the service gives.

#include "tests/feeds/service/ProviderWorld.h"
#include "tests/support/FeedsService.h"
#include "tests/support/LoopbackOnly.h"
#include "tests/support/Process.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <cairo.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nimbora::test {
namespace {

struct Build {
    const char* Name;
    const char* Plugin;
    bool Samples; // the samples source, else the provider's through the fake
    std::vector<int> Towns;
    std::vector<std::string> Shown; // what the window of each town says, among other text
};

void PrintTo(const Build& build, std::ostream* out) {
    *out << build.Name;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// How many pixels of the region differ from the same pixels of the picture.
int Changed(const std::string& shot, const std::string& picture, int x0, int y0, int x1, int y1) {
    cairo_surface_t* a = cairo_image_surface_create_from_png(shot.c_str());
    cairo_surface_t* b = cairo_image_surface_create_from_png(picture.c_str());
    int changed = -1;
    if (cairo_surface_status(a) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_status(b) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(a) >= x1 &&
        cairo_image_surface_get_width(b) >= x1 && cairo_image_surface_get_height(a) >= y1 &&
        cairo_image_surface_get_height(b) >= y1) {
        changed = 0;
        for (int y = y0; y < y1; ++y) {
            const auto* ra = reinterpret_cast<const std::uint32_t*>(
                cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a));
            const auto* rb = reinterpret_cast<const std::uint32_t*>(
                cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b));
            for (int x = x0; x < x1; ++x) {
                changed += ra[x] != rb[x];
            }
        }
    }
    cairo_surface_destroy(a);
    cairo_surface_destroy(b);
    return changed;
}

class PluginRun : public ::testing::TestWithParam<Build> {};

TEST_P(PluginRun, ShowsThreeTownsWithTheirForecastAndTheHintOnHover) {
    const Build& build = GetParam();
    ClearProxyEnvironment();
    TempFolder folder;
    FakeWeatherProvider fake;
    for (const FakeTown& town : {Berlin(), Moscow(), Tromso()}) {
        fake.AddTown(town);
    }
    std::vector<std::string> arguments =
        build.Samples
            ? std::vector<std::string>{"serve", "--source", "samples", "--listen", "127.0.0.1:0"}
            : ProviderArguments(fake, folder.File("feeds-cache"));
    FeedsService feeds(FEEDS_PROGRAM, arguments);
    ASSERT_TRUE(feeds.Started()) << feeds.Errors();
    const std::string port = std::to_string(feeds.Port());

    const std::string name = std::filesystem::path(build.Plugin).filename();
    const std::string plugin = folder.File(name);
    std::filesystem::create_symlink(build.Plugin, plugin);
    std::string defaults = Read(
        std::string(build.Plugin).replace(std::string(build.Plugin).size() - 3, 3, ".defaults"));
    const std::size_t folderLine = defaults.find("Folder=");
    defaults.replace(folderLine, defaults.find('\n', folderLine) - folderLine,
                     "Folder=" NIMBORA_SKIN_DIR);
    // The demo's towns replace the build's.
    for (std::size_t at = defaults.find("\ntounid"); at != std::string::npos;
         at = defaults.find("\ntounid")) {
        defaults.erase(at + 1, defaults.find('\n', at + 1) - at);
    }
    defaults += "ProxyAdress=127.0.0.1:" + port + "\ntounid=" + std::to_string(build.Towns[0]) +
                "\ntounid2=" + std::to_string(build.Towns[1]) +
                "\ntounid3=" + std::to_string(build.Towns[2]) + "\n";
    std::ofstream(plugin.substr(0, plugin.size() - 3) + ".defaults") << defaults;
    std::ofstream(folder.File("script"))
        << "wait 20000\nprint\nsnapshot 1 town-1.png\nsnapshot 3 town-2.png\n"
           "move 1 90,50\nhover\nsnapshot 2 hint-1.png\nrclick 1 90,50\nmenu dismiss\nquit\n";
    std::filesystem::create_directories(folder.File("cache"));
    // The plug-in's cache in a folder of its own.
    const ProcessResult ran =
        RunProcess({VESKEL_PROGRAM,
                    {"run", "--offscreen", "--config-dir", folder.File("config"), "--script",
                     folder.File("script"), "--snapshots", folder.Path(), plugin},
                    {"temp=" + folder.File("cache")}});
    const std::string report = ran.Out + ran.Err;
    EXPECT_TRUE(ran.Status == 0) << report;

    for (const char* shot : {"town-1.png", "town-2.png"}) {
        // The town's name over the rule, and the day's icon at PicXY.
        EXPECT_GT(Changed(folder.File(shot), NIMBORA_SKIN_DIR "/back.png", 10, 4, 172, 22), 50)
            << shot << "\n"
            << report;
        EXPECT_GT(Changed(folder.File(shot), NIMBORA_SKIN_DIR "/back.png", 6, 28, 54, 76), 200)
            << shot;
    }
    // NIMBORA_FEEDS_SHOTS=DIR keeps the pictures, to look at them.
    if (const char* shots = std::getenv("NIMBORA_FEEDS_SHOTS")) {
        for (const char* shot : {"town-1.png", "town-2.png", "hint-1.png"}) {
            std::filesystem::copy_file(folder.File(shot),
                                       std::string(shots) + "/" + build.Name + "-" + shot,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    for (const std::string& text : build.Shown) {
        EXPECT_NE(report.find(text), std::string::npos) << text << " in\n" << report;
    }
    if (!build.Samples) {
        EXPECT_EQ(fake.ForecastRequests(), 3); // one a town, however often the windows ask
    }
    // Four small icons and their lines.
    EXPECT_GT(Changed(folder.File("hint-1.png"), NIMBORA_SKIN_DIR "/hint.png", 0, 0, 300, 75), 500)
        << report;
}

INSTANTIATE_TEST_SUITE_P(
    Builds, PluginRun,
    ::testing::Values(
        Build{"en_samples", NIMBORA_PLUGIN_EN, true, {3772, 10021, 2600}, {"Tromsø"}},
        Build{"ru_samples", NIMBORA_PLUGIN_RU, true, {27612, 26063, 29634}, {"Москва"}},
        // The provider's towns and values: Berlin at 5 °C, Moscow at -7 °C, Tromsø at -3 °C.
        Build{"en_provider",
              NIMBORA_PLUGIN_EN,
              false,
              {2950159, 524901, 3133880},
              {"Berlin", "Moscow", "Tromsø", "5..5", "-7..-7", "-3..-3"}},
        Build{"ru_provider",
              NIMBORA_PLUGIN_RU,
              false,
              {2950159, 524901, 3133880},
              {"Берлин", "Москва", "Тромсё", "5..5", "-7..-7", "-3..-3"}}),
    [](const ::testing::TestParamInfo<Build>& build) { return std::string(build.param.Name); });

// A window whose load fails says why, from what the service answered, in the build's language.
TEST(PluginFailure, TheHintCarriesTheServicesCauseAndWhatToDo) {
    struct Case {
        const char* Name;
        const char* Plugin;
        int Town;
        bool ProviderFails;
        std::vector<std::string> Said;
    };
    const Case cases[] = {
        {"zone without town",
         NIMBORA_PLUGIN_EN,
         1,
         false,
         {"This computer's time zone has no town.\\rChoose a town in Setup."}},
        {"unknown town",
         NIMBORA_PLUGIN_EN,
         999,
         false,
         {"Town 999 is unknown to the feed service.\\rChoose a town in Setup."}},
        {"provider",
         NIMBORA_PLUGIN_EN,
         2950159,
         true,
         {"The weather provider failed: the provider's forecast: HTTP 500",
          "\\rNext try at 10:01."}},
        {"provider, Russian",
         NIMBORA_PLUGIN_RU,
         2950159,
         true,
         {"Поставщик погоды не ответил: ", "\\rСледующая попытка в 10:01."}},
    };
    ClearProxyEnvironment();
    // The service's zone is UTC, which has no town; the hint's clock is UTC too.
    ScopedEnv zone("TZ", "UTC");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder folder;
        FakeWeatherProvider fake;
        fake.AddTown(Berlin());
        if (c.ProviderFails) {
            fake.FailForecasts(FakeWeatherProvider::Failure::ServerError);
        }
        FeedsService feeds(FEEDS_PROGRAM, ProviderArguments(fake, folder.File("feeds-cache")));
        ASSERT_TRUE(feeds.Started()) << feeds.Errors();
        std::filesystem::create_directories(folder.File("config"));
        std::filesystem::create_directories(folder.File("cache"));
        const std::string module = std::filesystem::path(c.Plugin).stem();
        std::ofstream(folder.File("config/" + module + ".ini"))
            << "[Nimbora]\nProxyAdress=127.0.0.1:" << feeds.Port() << "\ntounid=" << c.Town << "\n";
        const ProcessResult ran =
            RunProcess({VESKEL_PROGRAM,
                        {"run", "--offscreen", "--config-dir", folder.File("config"), "--script",
                         "-", c.Plugin},
                        {"temp=" + folder.File("cache")}},
                       "clock 2024-01-15 10:00:00\nwait 20000\nprint\nquit\n");
        const std::string report = ran.Out + ran.Err;
        ASSERT_EQ(ran.Status, 0) << report;
        for (const std::string& text : c.Said) {
            EXPECT_NE(ran.Out.find(text), std::string::npos) << text << " in\n" << report;
        }
    }
}

} // namespace
} // namespace nimbora::test
