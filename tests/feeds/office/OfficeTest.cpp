// An office set-up: one feed service, a real Squid in front of it as the desktops' proxy
// (the service its parent), and many widgets asking Squid. The provider sees one call per
// town within a forecast's freshness, whatever the number of widgets.

#include "tests/feeds/office/SquidProxy.h"
#include "tests/feeds/service/ProviderWorld.h"
#include "tests/support/LoopbackOnly.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace nimbora::test {
namespace {

constexpr int kWidgets = 20;
constexpr int kRequestsEach = 10;

TEST(Office, TwoHundredWidgetsBehindSquidCostOneProviderCallPerTown) {
    ClearProxyEnvironment();
    TempFolder folder;
    FakeWeatherProvider fake;
    const std::vector<FakeTown> towns = {Berlin(), Moscow(), Tromso()};
    for (const FakeTown& town : towns) {
        fake.AddTown(town);
    }
    std::vector<std::string> args = ProviderArguments(fake, folder.File("cache"), 5);
    args.push_back("--verbose");
    FeedsService service(FEEDS_PROGRAM, args);
    ASSERT_TRUE(service.Started()) << service.Errors();
    SquidProxy squid(service.Port());
    ASSERT_TRUE(squid.Started()) << squid.Log();

    // Each widget asks as the plug-in does: its proxy, the feed's address, its build's
    // language; a widget's town and build depend on its place in the office. All start at
    // once, as after a power cut.
    const auto round = [&] {
        std::atomic<int> good{0};
        std::string wrong;
        std::mutex wrongMutex;
        std::vector<std::thread> widgets;
        for (int w = 0; w < kWidgets; ++w) {
            widgets.emplace_back([&, w] {
                for (int i = 0; i < kRequestsEach; ++i) {
                    const FakeTown& town = towns[static_cast<std::size_t>(w + i) % towns.size()];
                    const HttpAnswer answer = HttpGet(
                        squid.Port(),
                        "http://feed.nimbora.example/xml/" + std::to_string(town.Id) + "_1.xml",
                        {w % 2 == 0 ? "Accept-Language: en" : "Accept-Language: ru"});
                    if (answer.Status == 200 && answer.Body.starts_with("<?xml")) {
                        ++good;
                    } else {
                        std::lock_guard lock(wrongMutex);
                        wrong = std::to_string(answer.Status) + " " + answer.Body.substr(0, 80);
                    }
                }
            });
        }
        for (std::thread& widget : widgets) {
            widget.join();
        }
        EXPECT_EQ(good.load(), kWidgets * kRequestsEach) << wrong << "\n" << squid.Log();
    };
    const auto serviceRequests = [&] {
        const std::string log = service.Errors(); // one line per request
        return std::count(log.begin(), log.end(), '\n');
    };
    round();
    EXPECT_EQ(fake.ForecastRequests(), static_cast<int>(towns.size()));
    // Once Squid holds each town in each language, it answers the whole office itself.
    const auto seen = serviceRequests();
    round();
    EXPECT_EQ(serviceRequests(), seen);
    EXPECT_EQ(fake.ForecastRequests(), static_cast<int>(towns.size()));
}

// A link that breaks mid-answer, either way: a proxy that closes its connection to the
// service mid-answer costs the service nothing, and a service that is gone leaves Squid
// answering a clear error for what it does not hold (the plug-in keeps its last feed) and
// its fresh copies for the rest.
TEST(Office, ABrokenLinkGivesAClearAnswerAndLosesNothing) {
    ClearProxyEnvironment();
    TempFolder folder;
    FakeWeatherProvider fake;
    fake.AddTown(Berlin());
    fake.AddTown(Moscow());
    FeedsService service(FEEDS_PROGRAM, ProviderArguments(fake, folder.File("cache"), 5));
    ASSERT_TRUE(service.Started()) << service.Errors();
    SquidProxy squid(service.Port());
    ASSERT_TRUE(squid.Started()) << squid.Log();
    const std::string berlin =
        "http://feed.nimbora.example/xml/" + std::to_string(Berlin().Id) + "_1.xml";
    const std::string moscow =
        "http://feed.nimbora.example/xml/" + std::to_string(Moscow().Id) + "_1.xml";
    ASSERT_EQ(HttpGet(squid.Port(), berlin, {"Accept-Language: en"}).Status, 200);

    for (int i = 0; i < 50; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<std::uint16_t>(service.Port()));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        const std::string request =
            "GET " + berlin + " HTTP/1.1\r\nHost: feed.nimbora.example\r\n\r\n";
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char some[64];
        recv(fd, some, sizeof some, 0);
        const linger reset{1, 0}; // closed with a reset, the rest of the answer unread
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        close(fd);
    }
    EXPECT_EQ(service.Get(berlin, {"Accept-Language: en"}).Status, 200);

    EXPECT_EQ(service.Stop(), 0);
    const HttpAnswer gone = HttpGet(squid.Port(), moscow, {"Accept-Language: en"});
    EXPECT_GE(gone.Status, 500) << gone.Head;
    EXPECT_FALSE(gone.Body.starts_with("<?xml"));
    EXPECT_EQ(HttpGet(squid.Port(), berlin, {"Accept-Language: en"}).Status, 200);
}

} // namespace
} // namespace nimbora::test
