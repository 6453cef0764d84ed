// Servers and proxies that misbehave on purpose: one that drips its answer, one that keeps
// asking for a login.
#include "net/DownloadToStream.h"
#include "tests/net/NetTest.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>

namespace nimbora {
namespace {

using test::FeedAnswer;
using namespace std::chrono_literals;

class HostileNetworkTest : public NetTest {
protected:
    // Downloads with an overall limit of one second and a speed limit that a drip passes.
    bool DripDownload(TMemoryStream& stream) {
        TTransferLimits limits = DefaultTransferLimits();
        limits.LowSpeedBytes = 1;
        limits.LowSpeedTimeS = 30;
        limits.TotalTimeoutMs = 1000;
        CurlHttpClient http(limits);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = DownloadToStream(Params(), stream, http);
        elapsed = std::chrono::steady_clock::now() - start;
        return ok;
    }

    std::chrono::steady_clock::duration elapsed{};
};

TEST_F(HostileNetworkTest, ADrippingAnswerEndsAtTheOverallLimit) {
    // A byte every 50 ms: about three minutes for the feed, never slow enough for the speed
    // limit.
    const std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(SampleFeed().size()) + "\r\n\r\n" +
        SampleFeed();
    server.Serve(FeedAnswer::Dribble(answer, 50ms));
    TMemoryStream stream;
    EXPECT_FALSE(DripDownload(stream));
    EXPECT_EQ(stream.Size(), 0u);
    // Far below the drip's length; generous for a loaded machine.
    EXPECT_LT(elapsed, 30s);
}

TEST_F(HostileNetworkTest, TheOverallLimitSpansTheRedirects) {
    // Each answer alone comes within the limit, both together do not. The redirect comes
    // quickly, so that a slow machine still reaches the second request.
    const std::string redirect =
        "HTTP/1.1 302 Found\r\nLocation: http://feed.nimbora.example/moved\r\n"
        "Content-Length: 0\r\n\r\n";
    const std::string moved = "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n<?xml moved";
    server.Serve([&](const std::string& head) {
        return head.find("/moved ") != std::string::npos ? FeedAnswer::Dribble(moved, 19ms)
                                                         : FeedAnswer::Dribble(redirect, 2ms);
    });
    TMemoryStream stream;
    EXPECT_FALSE(DripDownload(stream));
    EXPECT_EQ(stream.Size(), 0u);
    EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_F(HostileNetworkTest, AProxyLoginIsSentOnlyWhenOneIsSet) {
    // The feed server plays a proxy that asks for Basic credentials and takes any.
    server.Serve([](const std::string& head) {
        if (head.find("Proxy-Authorization:") == std::string::npos) {
            return FeedAnswer::Raw("HTTP/1.1 407 Proxy Authentication Required\r\n"
                                   "Proxy-Authenticate: Basic realm=\"proxy\"\r\n"
                                   "Content-Length: 0\r\n\r\n");
        }
        return FeedAnswer::Ok("<?xml feed");
    });
    const struct {
        const char* user;
        const char* password;
        const char* sent; // the header line the proxy gets, empty for none
    } cases[] = {
        {"", "", ""},
        {"weather", "", "Proxy-Authorization: Basic d2VhdGhlcjo=\r\n"},
        {"weather", "s3cret", "Proxy-Authorization: Basic d2VhdGhlcjpzM2NyZXQ=\r\n"},
    };
    for (const auto& c : cases) {
        server.ClearRequests();
        TDownloadParams params = Params();
        params.ProxyUserName = c.user;
        params.ProxyPassword = c.password;
        TMemoryStream stream;
        const bool ok = DownloadToStream(params, stream);
        const auto requests = server.Requests();
        ASSERT_FALSE(requests.empty()) << c.user;
        if (*c.sent == '\0') {
            EXPECT_FALSE(ok);
            for (const std::string& request : requests) {
                EXPECT_EQ(request.find("Proxy-Authorization"), std::string::npos) << request;
            }
        } else {
            EXPECT_TRUE(ok) << c.user;
            EXPECT_EQ(stream.Bytes(), "<?xml feed");
            EXPECT_NE(requests.back().find(c.sent), std::string::npos) << requests.back();
        }
    }
}

} // namespace
} // namespace nimbora
