// The demo feed service: feeds re-dated to the day asked for, one feed per demo town with the
// town's name and sky, and the program on loopback as the plug-in's proxy meets it.

#include "demo/DemoTowns.h"
#include "demo/FeedRedating.h"
#include "forecast/ParseForecasts.h"
#include "forecast/UrlDecode.h"
#include "tests/support/TempFolder.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace nimbora::test {
namespace {

using demo::Day;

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
        Day to;
        std::string first, second;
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
        const std::string moved = demo::RedateFeed(feed, c.to);
        EXPECT_EQ(moved, Feed("<FORECAST " + c.first + "></FORECAST><FORECAST " + c.second +
                              "></FORECAST>"))
            << c.to.year << "-" << c.to.month << "-" << c.to.day;
    }
    // A period whose date cannot be read stays as it is.
    const std::string odd = Feed(Period("day=\"x\" month=\"12\" year=\"2026\""));
    EXPECT_EQ(demo::RedateFeed(odd, {2027, 1, 1}), odd);
}

TEST(DemoTowns, TownIdsComeFromFeedAddressesOfBothHostsAndFromPaths) {
    EXPECT_EQ(demo::TownIdOfAddress("http://feed2.nimbora.example/xml/03772_1.xml"), 3772);
    EXPECT_EQ(demo::TownIdOfAddress("http://feed.nimbora.example/xml/27612_1.xml"), 27612);
    EXPECT_EQ(demo::TownIdOfAddress("/xml/0404_1.xml"), 404);
    for (const char* other : {"http://h/xml/_1.xml", "http://h/xml/12a_1.xml", "/towns/1.htm",
                              "http://h/xml/3772_2.xml"}) {
        EXPECT_FALSE(demo::TownIdOfAddress(other)) << other;
    }
}

// Every town's feed reads as a forecast of today with the town's own name, and the towns of
// each build show different skies by day.
TEST(DemoTowns, EveryTownsFeedIsAForecastOfTodayUnderItsName) {
    const Day today{2027, 3, 9};
    std::set<std::pair<std::string, int>> dayIcons;
    for (const demo::DemoTown& town : demo::DemoTowns()) {
        const std::optional<std::string> feed = demo::DemoFeed(town.id, NIMBORA_SAMPLES_DIR, today);
        ASSERT_TRUE(feed) << town.id;
        TForecasts forecasts;
        ASSERT_TRUE(ParseForecasts(*feed, 0.0, forecasts)) << town.id;
        EXPECT_EQ(forecasts.Town, town.townName);
        if (std::string(town.sample) == "forecast-en.xml" ||
            std::string(town.townName).find("%D0") != std::string::npos) {
            EXPECT_EQ(UrlDecode(forecasts.Town), town.shownName); // ASCII or UTF-8 names
        }
        EXPECT_EQ(forecasts.Periods[0].Day, 9);
        EXPECT_EQ(forecasts.Periods[0].Month, 3);
        EXPECT_EQ(forecasts.Periods[0].Year, 2027);
        ASSERT_TRUE(forecasts.DayPeriod);
        EXPECT_TRUE(
            dayIcons.emplace(town.sample, forecasts.Periods[*forecasts.DayPeriod].Icon).second)
            << town.shownName << " has the sky of another town";
    }
    EXPECT_FALSE(demo::DemoFeed(demo::kFailingTownId, NIMBORA_SAMPLES_DIR, today));
    EXPECT_FALSE(demo::DemoFeed(1, NIMBORA_SAMPLES_DIR, today));
}

// The program, started as scripts/run starts it.
class DemoService : public ::testing::Test {
protected:
    // Starts the service with the arguments; true once it told its port.
    bool Start(std::vector<std::string> args, GPid& pid, int& port) {
        args.insert(args.begin(), DEMO_FEEDS_PROGRAM);
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        int out = -1;
        if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                                      nullptr, nullptr, &pid, nullptr, &out, nullptr, nullptr)) {
            return false;
        }
        std::string line;
        char c = 0;
        while (read(out, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        close(out);
        port = std::atoi(line.c_str());
        return port > 0;
    }

    // The exit status once the process ended within a few seconds, or -1.
    static int Ended(GPid pid) {
        for (int i = 0; i < 500; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }

    // The status line and body of a proxy-style GET of the address.
    static std::pair<std::string, std::string> Get(int port, const std::string& address) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(port));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string answer;
        if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
            const std::string request = "GET " + address +
                                        " HTTP/1.1\r\nHost: feed.nimbora.example\r\n"
                                        "Connection: close\r\n\r\n";
            send(fd, request.data(), request.size(), MSG_NOSIGNAL);
            char buffer[4096];
            for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
                answer.append(buffer, static_cast<std::size_t>(n));
            }
        }
        close(fd);
        const std::size_t head = answer.find("\r\n\r\n");
        return {answer.substr(0, answer.find("\r\n")),
                head == std::string::npos ? "" : answer.substr(head + 4)};
    }
};

TEST_F(DemoService, AnswersProxyStyleOnLoopbackAndEndsOnSigterm) {
    TempFolder folder;
    GPid pid = 0;
    int port = 0;
    ASSERT_TRUE(Start({"--port-file", folder.File("port")}, pid, port));
    std::ifstream portFile(folder.File("port"));
    int written = 0;
    portFile >> written;
    EXPECT_EQ(written, port);

    const auto [status, body] = Get(port, "http://feed2.nimbora.example/xml/03772_1.xml");
    EXPECT_EQ(status, "HTTP/1.1 200 OK");
    EXPECT_TRUE(body.starts_with("<?xml")) << body.substr(0, 80);
    EXPECT_EQ(Get(port, "http://feed2.nimbora.example/xml/0404_1.xml").first,
              "HTTP/1.1 404 Not Found");

    // A second service on the same port says why it cannot start.
    GPid second = 0;
    int secondPort = 0;
    EXPECT_FALSE(Start({"--port", std::to_string(port)}, second, secondPort));
    EXPECT_EQ(Ended(second), 1);

    kill(pid, SIGTERM);
    EXPECT_EQ(Ended(pid), 0);
}

TEST_F(DemoService, EndsWhenTheProcessThatStartedItEnds) {
    TempFolder folder;
    // A shell starts the service and waits for a line; closing its input ends the shell.
    std::string script = "\"$0\" & echo $!; read line";
    char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), script.data(),
                    const_cast<char*>(DEMO_FEEDS_PROGRAM), nullptr};
    GPid shell = 0;
    int in = -1, out = -1;
    ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                         nullptr, &shell, &in, &out, nullptr, nullptr));
    // The shell's line (the service's pid), then the service's (its port).
    std::string lines;
    char c = 0;
    while (std::count(lines.begin(), lines.end(), '\n') < 2 && read(out, &c, 1) == 1) {
        lines += c;
    }
    close(out);
    const int service = std::atoi(lines.c_str());
    ASSERT_GT(service, 0) << lines;
    ASSERT_GT(std::atoi(lines.substr(lines.find('\n') + 1).c_str()), 0) << lines;

    close(in);
    EXPECT_NE(Ended(shell), -1);
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
        std::ifstream stat("/proc/" + std::to_string(service) + "/stat");
        std::string pid, name, state;
        gone = !(stat >> pid >> name >> state) || state == "Z";
        if (!gone) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_TRUE(gone);
    if (!gone) {
        kill(service, SIGKILL);
    }
}

} // namespace
} // namespace nimbora::test
