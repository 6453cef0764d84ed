// A proxy that keeps asking for a login. (The bounded GET's own tests hold the servers that
// drip, stall or redirect past the bounds.)
#include "net/DownloadToStream.h"
#include "tests/net/NetTest.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>

namespace nimbora {
namespace {

using test::FeedAnswer;
using namespace std::chrono_literals;

using HostileNetworkTest = NetTest;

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
        const char* User;
        const char* Password;
        const char* Sent; // the header line the proxy gets, empty for none
    } cases[] = {
        {"", "", ""},
        {"weather", "", "Proxy-Authorization: Basic d2VhdGhlcjo=\r\n"},
        {"weather", "s3cret", "Proxy-Authorization: Basic d2VhdGhlcjpzM2NyZXQ=\r\n"},
    };
    for (const auto& c : cases) {
        server.ClearRequests();
        TDownloadParams params = Params();
        params.ProxyUserName = c.User;
        params.ProxyPassword = c.Password;
        TMemoryStream stream;
        const bool ok = DownloadToStream(params, stream);
        const auto requests = server.Requests();
        ASSERT_FALSE(requests.empty()) << c.User;
        if (*c.Sent == '\0') {
            EXPECT_FALSE(ok);
            for (const std::string& request : requests) {
                EXPECT_EQ(request.find("Proxy-Authorization"), std::string::npos) << request;
            }
        } else {
            EXPECT_TRUE(ok) << c.User;
            EXPECT_EQ(stream.Bytes(), "<?xml feed");
            EXPECT_NE(requests.back().find(c.Sent), std::string::npos) << requests.back();
        }
    }
}

} // namespace
} // namespace nimbora
