// "show" of the English command, end to end: through a proxy with a login to the feed
// server, with the cache file in a private temporary folder.
#include "cli/Json.h"
#include "forecast/FormatForecast.h"
#include "forecast/ParseForecasts.h"
#include "lang/nimbora_lang.h"
#include "net/CacheFile.h"
#include "tests/support/FeedServer.h"
#include "tests/support/Files.h"
#include "tests/support/LoopbackOnly.h"
#include "tests/support/Process.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TinyProxy.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace nimbora {
namespace {

// Runs the built English command as a child process and compares its exit status and output with
// what the library's own parser and formatter make of the same sample feed. Each test gets a feed
// server, a proxy with a login made from that server's port, and a temporary folder where the
// cache file is looked for. Most expectations are computed from the cache file the command left
// behind, so a successful fetch has to come before they are worked out. The tests on units and
// usage errors compare with fixed text and codes instead.
const std::string kPassword = "pa55-w0rd";

std::string SampleFeed() {
    return test::ReadFile(NIMBORA_SAMPLE_FEED);
}

// Replaces byte for byte, so the length stays the same: "a\rb" becomes "a\nb", while "\r\n" would
// become two line feeds.
std::string WithLineFeeds(std::string text) {
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

// GoogleTest builds a new fixture for each test, so request counts, served answers and cached
// files do not carry over from one test to the next.
class ShowCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ClearProxyEnvironment();
        // A fatal failure in SetUp keeps the test body from running, so an unreadable sample is
        // reported here once and not as a string of odd mismatches.
        ASSERT_FALSE(feed.empty()) << "cannot read " << NIMBORA_SAMPLE_FEED;
        server.Serve(test::FeedAnswer::Ok(feed));
    }

    // In the C locale unless told: the build's bytes.
    test::ProcessResult Show(std::vector<std::string> args, const std::string& password = kPassword,
                             const std::string& locale = "C") {
        args.insert(args.begin(), "show");
        test::ProcessResult result = test::RunProcess(
            {NIMBORA_EN, args, {"NIMBORA_PROXY_PASSWORD=" + password, "LC_ALL=" + locale}, {}});
        // The password is never shown, whatever happened.
        EXPECT_EQ(result.Out.find(kPassword), std::string::npos);
        // The search is for the right password even when a test passes another one. The checks are
        // not fatal, so the caller still gets the result.
        EXPECT_EQ(result.Err.find(kPassword), std::string::npos);
        return result;
    }

    std::vector<std::string> ViaProxy(std::vector<std::string> args) const {
        // The proxy options go behind the caller's arguments, so a list ending in an option that
        // still waits for its value would have --proxy right after it.
        args.insert(args.end(), {"--proxy", proxy.Address(), "--proxy-user", "weather"});
        return args;
    }

    // The sample feed as the command must have read it: with the cache file's time.
    TForecasts CachedForecasts() const {
        // Needs an earlier run that kept the feed of town 12345. Comparing the bytes also shows
        // that no other answer has replaced the sample in the cache.
        const TCacheFileContent cached = ReadCacheFile(temp.File("12345.xml"));
        EXPECT_EQ(cached.Bytes, feed);
        TForecasts forecasts;
        // GoogleTest's fatal assertions only work in functions returning void, so a failed parse
        // is recorded here and the forecasts are returned all the same.
        EXPECT_TRUE(
            ParseForecasts(cached.Bytes, LoadTimeFromFileTime(cached.ModifiedTime), forecasts));
        return forecasts;
    }

    const std::string feed = SampleFeed();
    test::FeedServer server;
    // Built from the server's port, so the server must stay declared above it; members are set up
    // in order of declaration and destroyed in reverse.
    test::TinyProxy proxy{server.Port(), "weather", kPassword};
    test::TempFolder temp;
};

TEST_F(ShowCommandTest, PrintsTheDefaultTemplateForTheDayPeriod) {
    const test::ProcessResult result = Show(ViaProxy({"12345"}));
    ASSERT_EQ(result.Status, 0) << result.Err;
    const TForecasts forecasts = CachedForecasts();
    ASSERT_NE(forecasts.DayForecast(), nullptr);
    // The formatter separates lines with carriage returns where the command prints line feeds, and
    // the command ends its output with one more line feed.
    EXPECT_EQ(result.Out, WithLineFeeds(FormatForecast(DefaultTextFormat, forecasts,
                                                       *forecasts.DayForecast())) +
                              "\n");
    EXPECT_EQ(result.Out.find('\r'), std::string::npos);
}

// A UTF-8 locale reads UTF-8: the template's "°" (the build's byte 0xB0) goes out as U+00B0,
// unless --raw asks for the build's bytes; JSON is the same in every locale.
TEST_F(ShowCommandTest, TheTextGoesOutInTheLocalesCharacterSet) {
    const std::string asBuilt = Show(ViaProxy({"12345"})).Out;
    // The literal is split because a hex escape takes in every hex digit that follows, and C is
    // one. The assertion also protects the replacement below: without a match, find gives npos and
    // replace throws.
    ASSERT_NE(asBuilt.find(" \xB0"
                           "C"),
              std::string::npos)
        << asBuilt;
    const test::ProcessResult utf8 = Show(ViaProxy({"12345"}), kPassword, "C.UTF-8");
    ASSERT_EQ(utf8.Status, 0) << utf8.Err;
    std::string expected = asBuilt;
    // One byte becomes two, B0 to C2 B0. Only the first match is changed, so the expected text
    // holds for a template with a single degree sign.
    expected.replace(expected.find("\xB0"), 1, "\xC2\xB0");
    EXPECT_EQ(utf8.Out, expected);
    EXPECT_EQ(Show(ViaProxy({"12345", "--raw"}), kPassword, "C.UTF-8").Out, asBuilt);
    EXPECT_EQ(Show(ViaProxy({"12345", "--json"}), kPassword, "C.UTF-8").Out,
              Show(ViaProxy({"12345", "--json"})).Out);
}

TEST_F(ShowCommandTest, JsonHoldsTheTextAndTheFourPeriods) {
    const std::string format = "%town% %tod%: %temperature_min%..%temperature_max%";
    const test::ProcessResult result = Show(ViaProxy({"--json", "12345", "--format=" + format}));
    ASSERT_EQ(result.Status, 0) << result.Err;
    const TForecasts forecasts = CachedForecasts();
    std::string tooltip;
    // The line feed goes in front of each period except the first, when the tooltip is still
    // empty, so the text does not end in one.
    for (const TForecast& period : forecasts.Periods) {
        tooltip += (tooltip.empty() ? "" : "\n") + FormatForecast(format, forecasts, period);
    }
    const TForecast& day = *forecasts.DayForecast();
    // Builds one member with the number unquoted: "wind_min", "3" and "m/s" give "wind_min":
    // {"value": 3, "unit": "m/s"}.
    const auto value = [](const char* name, const std::string& number, const char* unit) {
        return "\"" + std::string(name) + "\": {\"value\": " + number + ", \"unit\": \"" + unit +
               "\"}";
    };
    const std::string values =
        "{" + value("temperature_min", std::to_string(day.TemperatureMin), "\\u00b0C") + ", " +
        value("temperature_max", std::to_string(day.TemperatureMax), "\\u00b0C") + ", " +
        value("temperature_average", std::to_string((day.TemperatureMin + day.TemperatureMax) / 2),
              "\\u00b0C") +
        ", " + value("wind_min", std::to_string(day.WindMin), "m/s") + ", " +
        value("wind_max", std::to_string(day.WindMax), "m/s") + ", " +
        value("pressure_min", std::to_string(day.PressureMin), "mm Hg") + ", " +
        value("pressure_max", std::to_string(day.PressureMax), "mm Hg") + "}";
    // The whole line is compared, so the order of the keys and the spacing count as well; a key
    // added to the output has to be added here.
    EXPECT_EQ(result.Out, "{\"text\": " + JsonString(FormatForecast(format, forecasts, day)) +
                              ", \"tooltip\": " + JsonString(tooltip) +
                              ", \"units\": \"c,ms,mmhg\", \"values\": " + values + "}\n");
}

// The default template in the units asked for, its literal units read as labels; JSON gives
// each value with its unit.
TEST_F(ShowCommandTest, UnitsOfTheOptionReachTheTextAndTheJson) {
    const test::ProcessResult text = Show(ViaProxy({"12345", "--units", "imperial"}));
    ASSERT_EQ(text.Status, 0) << text.Err;
    // These numbers belong to the sample feed and change with it. The literal is split before F,
    // which would otherwise be read as part of the hex escape.
    EXPECT_EQ(text.Out, "18/12 Fri, day:\ncloudy,rain, 34..37 \xB0"
                        "F, pressure: 29.53 inHg\nrelwet: 90%, wind S, 18 mph\n");
    const test::ProcessResult json = Show(ViaProxy({"12345", "--units=f,kn,hpa", "--json"}));
    ASSERT_EQ(json.Status, 0) << json.Err;
    // An average of 35 is what 34 and 37 give when the half of 35.5 is dropped. The pressure's
    // number is left open; the last part ends with three braces, closing the value, the values and
    // the whole object, so it must be the end of the last value.
    for (const char* part : {"\"units\": \"f,kn,hpa\"",
                             "\"temperature_average\": {\"value\": 35, \"unit\": \"\\u00b0F\"}",
                             "\"wind_max\": {\"value\": 16, \"unit\": \"kn\"}",
                             "\"pressure_min\": {\"value\": ", ", \"unit\": \"hPa\"}}}\n"}) {
        EXPECT_NE(json.Out.find(part), std::string::npos) << part << "\n" << json.Out;
    }
    const test::ProcessResult bad = Show(ViaProxy({"12345", "--units", "si"}));
    EXPECT_EQ(bad.Status, 64);
    EXPECT_NE(bad.Err.find("--units takes metric, imperial"), std::string::npos) << bad.Err;
}

TEST_F(ShowCommandTest, WithoutAFeedThereIsNothingToShow) {
    // A refused login, and no earlier feed kept.
    const test::ProcessResult refused = Show(ViaProxy({"12345"}), "wrong");
    // Status 1 tells a failed fetch from wrong usage, which gives 64.
    EXPECT_EQ(refused.Status, 1);
    EXPECT_EQ(refused.Out, "");
    EXPECT_FALSE(std::filesystem::exists(temp.File("12345.xml")));

    // Once a feed was fetched, a failed download still shows it.
    ASSERT_EQ(Show(ViaProxy({"12345"})).Status, 0);
    // From here the login is right but the download fails, so the text can only come from the file
    // kept by the run before.
    server.Serve(test::FeedAnswer::Status(500, "down"));
    const test::ProcessResult cached = Show(ViaProxy({"12345", "--format", "%town%"}));
    EXPECT_EQ(cached.Status, 0) << cached.Err;
    const TForecasts forecasts = CachedForecasts();
    EXPECT_EQ(cached.Out, FormatForecast("%town%", forecasts, *forecasts.DayForecast()) + "\n");
}

TEST_F(ShowCommandTest, AFullDiskStillShowsTheNewForecastAndSaysWhy) {
    const std::string disk = temp.File("disk");
    ASSERT_EQ(::mkdir(disk.c_str(), 0700), 0);
    const test::SmallDisk smallDisk(disk, 64 * 1024);
    // Mounting needs rights that not every machine gives, so the test is skipped there and does
    // not fail.
    if (!smallDisk.Mounted()) {
        GTEST_SKIP() << "no right to mount a small disk";
    }
    ASSERT_TRUE(smallDisk.Fill());
    // The lambda keeps the changed "temp" variable to this one run; it has its old state again
    // before the checks below.
    const test::ProcessResult result = [&] {
        const test::ScopedEnv cache("temp", disk);
        return Show(ViaProxy({"12345", "--format", "%town%"}));
    }();
    EXPECT_EQ(result.Status, 0) << result.Err;
    TForecasts forecasts;
    // No cache file is expected, so the feed is parsed from memory. The load time of 0 does no
    // harm because the format prints only the town.
    ASSERT_TRUE(ParseForecasts(feed, 0, forecasts));
    EXPECT_EQ(result.Out, FormatForecast("%town%", forecasts, *forecasts.DayForecast()) + "\n");
    EXPECT_NE(result.Err.find("the new feed of town 12345 was not kept"), std::string::npos)
        << result.Err;
    // This is the system's English text for a full disk, which relies on Show running the command
    // in the C locale by default.
    EXPECT_NE(result.Err.find("No space left on device"), std::string::npos) << result.Err;
    EXPECT_FALSE(std::filesystem::exists(disk + "/12345.xml"));
}

// Which way show fetches without a proxy of its own: through the local feed service when
// nimbora-feeds is installed beside the command, as the installed widget does; else, or with
// --direct, the environment's proxy decides. Each loopback server stands for one way.
TEST_F(ShowCommandTest, GoesThroughTheFeedServiceInstalledBesideIt) {
    const std::string bin = temp.File("bin");
    std::filesystem::create_directories(bin);
    const std::string command = bin + "/nimbora-en";
    // A copy in a folder of its own lets the test decide what lies beside the command. Show always
    // starts the built one, so the runs below call RunProcess themselves.
    std::filesystem::copy_file(NIMBORA_EN, command);
    const std::string service = bin + "/nimbora-feeds";
    test::FeedServer environmentProxy;
    environmentProxy.Serve(test::FeedAnswer::Ok(feed));
    const std::vector<std::string> env = {"NIMBORA_FEEDS_ADDRESS=" + server.Address(),
                                          "http_proxy=" + environmentProxy.Address()};
    struct Case {
        const char* What;
        const char* ServiceFile; // nullptr: none beside the command
        std::vector<std::string> Args;
        bool ViaService;
    };
    // The script does nothing, as the feed server already answers at the service's address. The
    // last case is an empty file without the execute right: being there is not enough to be used.
    const Case cases[] = {
        {"installed beside", "#!/bin/sh\n", {"12345"}, true},
        {"installed beside, --direct", "#!/bin/sh\n", {"12345", "--direct"}, false},
        {"not installed", nullptr, {"12345"}, false},
        {"not a program", "", {"12345"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Clears what the round before left; when there is no such file, remove just returns
        // false.
        std::filesystem::remove(service);
        if (c.ServiceFile != nullptr) {
            std::ofstream(service) << c.ServiceFile;
            std::filesystem::permissions(service, c.ServiceFile[0] == '\0'
                                                      ? std::filesystem::perms::owner_read
                                                      : std::filesystem::perms::owner_all);
        }
        // The counts grow over all rounds, so each round compares differences: exactly one request
        // by the expected way and none by the other.
        const std::size_t viaService = server.RequestCount();
        const std::size_t viaEnvironment = environmentProxy.RequestCount();
        std::vector<std::string> args = c.Args;
        args.insert(args.begin(), "show");
        const test::ProcessResult result = test::RunProcess({command, args, env, {}});
        EXPECT_EQ(result.Status, 0) << result.Err;
        EXPECT_EQ(server.RequestCount() - viaService, c.ViaService ? 1u : 0u);
        EXPECT_EQ(environmentProxy.RequestCount() - viaEnvironment, c.ViaService ? 0u : 1u);
    }
    // A proxy named on the command line wins over the service.
    std::ofstream(service) << "#!/bin/sh\n";
    std::filesystem::permissions(service, std::filesystem::perms::owner_all);
    const std::size_t viaService = server.RequestCount();
    // No answer is set up and the command's result is dropped, since only the place where the
    // request arrives matters.
    const test::FeedServer named;
    test::RunProcess({command, {"show", "12345", "--proxy", named.Address()}, env, {}});
    EXPECT_EQ(named.RequestCount(), 1u);
    EXPECT_EQ(server.RequestCount(), viaService);
    // Naming a proxy and asking for none contradict each other, which counts as wrong usage.
    EXPECT_EQ(test::RunProcess(
                  {command, {"show", "12345", "--proxy", named.Address(), "--direct"}, env, {}})
                  .Status,
              64);
}

TEST_F(ShowCommandTest, BadUsageExits64) {
    // In turn: no town, not a number, two towns, a number beyond 32 bits, an option without its
    // value, and a password given as an argument.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{},
                                               {"abc"},
                                               {"12345", "678"},
                                               {"99999999999"},
                                               {"12345", "--format"},
                                               {"12345", "--password", "x"}}) {
        EXPECT_EQ(Show(args).Status, 64) << (args.empty() ? "" : args[0]);
    }
    EXPECT_EQ(server.RequestCount(), 0u);
}

} // namespace
} // namespace nimbora
