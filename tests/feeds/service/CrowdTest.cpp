// The service under a crowd: slow provider calls and connections that send half a request
// hold no worker that a cached answer needs, and a stop does not wait out the provider.

#include "tests/feeds/service/ProviderWorld.h"
#include "tests/support/LoopbackOnly.h"

#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace nimbora::test {
namespace {

constexpr int kSlowTowns = 20;
constexpr int kHalfOpen = 200;

// A connection that sends the start of a request head and then nothing.
int HalfOpen(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    const std::string start = "GET /en/towns/2950159.htm HTTP/1.1\r\nHost: 127.0.0.1:";
    send(fd, start.data(), start.size(), MSG_NOSIGNAL);
    return fd;
}

TEST(Crowd, CachedAnswersComeWhileSlowProviderCallsAndHalfOpenConnectionsWait) {
    ClearProxyEnvironment();
    TempFolder folder;
    FakeWeatherProvider fake;
    fake.AddTown(Berlin());
    for (int i = 0; i < kSlowTowns; ++i) {
        FakeTown town = Berlin();
        town.Id = 3000000 + i;
        town.Names = {{"en", "Slowtown " + std::to_string(i)}};
        town.Latitude += 0.1 * (i + 1);
        fake.AddTown(town);
    }
    FeedsService service(FEEDS_PROGRAM, ProviderArguments(fake, folder.File("cache"), 25));
    ASSERT_TRUE(service.Started()) << service.Errors();
    const std::string feed = "http://feed.nimbora.example/xml/2950159_1.xml";
    const std::string page = "/en/towns/2950159.htm";
    ASSERT_EQ(service.Get(feed, {"Accept-Language: en"}).Status, 200);
    ASSERT_EQ(service.Get(page).Status, 200);
    const int warm = fake.ForecastRequests();

    // Twenty towns whose forecasts take longer than the whole test.
    fake.SetDelay(std::chrono::seconds(20));
    std::atomic<int> slowAnswered{0};
    std::vector<std::thread> slow;
    for (int i = 0; i < kSlowTowns; ++i) {
        slow.emplace_back([&, i] {
            service.Get("/xml/" + std::to_string(3000000 + i) + "_1.xml");
            ++slowAnswered;
        });
    }
    // The fake answers a few at once; the rest wait in its queue. Either way each holds a
    // provider call of the service.
    for (int i = 0; i < 1000 && fake.ForecastRequests() < warm + 8; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(fake.ForecastRequests(), warm + 8);
    std::vector<int> halfOpen;
    for (int i = 0; i < kHalfOpen; ++i) {
        halfOpen.push_back(HalfOpen(service.Port()));
        ASSERT_GE(halfOpen.back(), 0);
    }

    // The cached feed and page come while every slow call still waits: they never queue
    // behind one.
    for (int round = 0; round < 5; ++round) {
        const HttpAnswer cachedFeed = service.Get(feed, {"Accept-Language: en"});
        EXPECT_EQ(cachedFeed.Status, 200);
        EXPECT_NE(cachedFeed.Body.find("Berlin"), std::string::npos);
        EXPECT_EQ(service.Get(page).Status, 200);
    }
    EXPECT_EQ(slowAnswered.load(), 0);

    // A stop ends the service within the stop's bound although provider calls still run;
    // their clients learn it at once.
    EXPECT_EQ(service.Stop(), 0) << service.Errors();
    for (std::thread& thread : slow) {
        thread.join();
    }
    EXPECT_EQ(slowAnswered.load(), kSlowTowns);
    for (int fd : halfOpen) {
        close(fd);
    }
}

} // namespace
} // namespace nimbora::test
