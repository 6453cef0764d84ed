// Through a real proxy that asks for a login (tinyproxy, which forwards to the feed server).
#include "net/DownloadToStream.h"
#include "net/LoadForecastXML.h"
#include "tests/net/CacheFixture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TinyProxy.h"

#include <gtest/gtest.h>

namespace nimbora {
namespace {

using test::FeedAnswer;

class ProxyTest : public CacheTest {
protected:
    void SetUp() override {
        CacheTest::SetUp();
        server.Serve(FeedAnswer::Ok(kFeed));
        DownloadParams.ProxyAddress = proxy.Address();
        DownloadParams.ProxyUserName = "weather";
        DownloadParams.ProxyPassword = "s3cret";
    }

    TDownloadParams ViaProxy() const {
        TDownloadParams params = DownloadParams;
        params.URL = kFeedUrl;
        return params;
    }

    test::TinyProxy proxy{server.Port(), "weather", "s3cret"};
};

TEST_F(ProxyTest, TheRightLoginGetsTheFeed) {
    TMemoryStream stream;
    EXPECT_TRUE(DownloadToStream(ViaProxy(), stream));
    EXPECT_EQ(stream.Bytes(), kFeed);
    const TForecastText result = LoadForecastXML(12345, DownloadParams);
    EXPECT_EQ(result.Text, kFeed);
    // The proxy reached the feed server for the build's host.
    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().rfind("GET http://feed.nimbora.example", 0), 0u);
    EXPECT_NE(requests.back().find("/xml/12345_1.xml HTTP/1."), std::string::npos);
}

TEST_F(ProxyTest, ARefusedLoginNeverReplacesTheCache) {
    const struct {
        const char* Name;
        const char* User;
        const char* Password;
        bool Page; // the proxy sends its refusal page; without a login it only asks for one
    } cases[] = {{"no login", "", "", false},
                 {"wrong password", "weather", "wrong", true},
                 {"wrong user", "someone", "s3cret", true}};
    const std::string path = PlantOldFeed("12345.xml", kOldFeed);
    for (const auto& c : cases) {
        DownloadParams.ProxyUserName = c.User;
        DownloadParams.ProxyPassword = c.Password;
        // The proxy's refusal is an XHTML page that begins like a feed.
        TMemoryStream stream;
        EXPECT_EQ(DownloadToStream(ViaProxy(), stream), c.Page) << c.Name;
        EXPECT_EQ(stream.Bytes().starts_with("<?xml"), c.Page) << c.Name;
        const TForecastText result = LoadForecastXML(12345, DownloadParams);
        EXPECT_EQ(result.Text, kOldFeed) << c.Name;
        EXPECT_EQ(result.Loaded, OldLoadTime()) << c.Name;
        EXPECT_EQ(ReadFile(path), kOldFeed) << c.Name;
    }
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(ProxyTest, TheEnvironmentsProxyServesWhenNoAddressIsSet) {
    // Credentials of the settings belong to the proxy address only.
    DownloadParams.ProxyAddress.clear();
    {
        const test::ScopedEnv variable("http_proxy", "http://" + proxy.Address());
        TMemoryStream refused;
        EXPECT_FALSE(DownloadToStream(ViaProxy(), refused)); // the proxy still demands a login
        EXPECT_EQ(refused.Size(), 0u);
        EXPECT_EQ(server.RequestCount(), 0u);
    }
    // A login written into the environment's proxy address is the environment's business.
    const test::ScopedEnv variable("http_proxy", "http://weather:s3cret@" + proxy.Address());
    TMemoryStream stream;
    EXPECT_TRUE(DownloadToStream(ViaProxy(), stream));
    EXPECT_EQ(stream.Bytes(), kFeed);
}

} // namespace
} // namespace nimbora
