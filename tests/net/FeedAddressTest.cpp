#include "net/CacheFileName.h"
#include "net/FeedURL.h"
#include "net/MemoryStream.h"
#include "net/ServerName.h"
#include "tests/support/ScopedEnv.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <string>
#include <unistd.h>

namespace nimbora {
namespace {

TEST(GetServerName, TakesTheHostOutOfAUrl) {
    const struct {
        const char* Url;
        const char* Server;
    } cases[] = {
        {"http://host/xml/12345_1.xml", "host"},
        {"host/xml", "host"},
        {"http://host", "host"},
        {"/abc", "/abc"},
        {"HTTP://host/a", "HTTP:"}, // the scheme is compared case-sensitively
        {"http://host:8080/a", "host:8080"},
        {"", ""},
        {"xhttp://host/a", "xhost"}, // the first "http://" goes wherever it stands
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetServerName(c.Url), c.Server) << c.Url;
    }
}

TEST(FeedURL, ChoosesTheHostByTownId) {
    const std::string primary = std::string("http://") + PrimaryFeedHost;
    const std::string secondary = std::string("http://") + SecondaryFeedHost;
    const struct {
        std::int32_t Id;
        std::string Url;
    } cases[] = {
        {12345, primary + "/xml/12345_1.xml"},
        {10000, primary + "/xml/10000_1.xml"},
        {2147483647, primary + "/xml/2147483647_1.xml"},
        {9999, secondary + "/xml/09999_1.xml"},
        {1234, secondary + "/xml/01234_1.xml"},
        {123, secondary + "/xml/0123_1.xml"},
        {5, secondary + "/xml/05_1.xml"},
        {0, secondary + "/xml/00_1.xml"},
        {-7, secondary + "/xml/0-7_1.xml"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FeedURL(c.Id), c.Url) << c.Id;
    }
    // The service's real hosts are not ours to name; the build's defaults are reserved ones.
    EXPECT_TRUE(std::string(PrimaryFeedHost).ends_with(".example"));
    EXPECT_TRUE(std::string(SecondaryFeedHost).ends_with(".example"));
}

// Clears the temporary-folder and home variables for one test and puts them back afterwards.
class TempVariables : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"temp", "TEMP", "TMP", "TMPDIR", "XDG_CACHE_HOME", "HOME"}) {
            cleared_.push_back(std::make_unique<test::ScopedEnv>(name, std::nullopt));
        }
    }
    void TearDown() override { cleared_.clear(); }
    std::vector<std::unique_ptr<test::ScopedEnv>> cleared_;
};

TEST_F(TempVariables, CacheFileNameTakesTheFirstTemporaryFolderThatIsSet) {
    ::setenv("HOME", "/h", 1);
    EXPECT_EQ(CacheFileName(1234), "/h/.cache/nimbora/1234.xml");
    ::setenv("XDG_CACHE_HOME", "/x", 1);
    EXPECT_EQ(CacheFileName(1234), "/x/nimbora/1234.xml");
    // A shared folder holds a subfolder of this user's.
    ::setenv("TMPDIR", "/tmp", 1);
    EXPECT_EQ(CacheFileName(1234), "/tmp/nimbora-" + std::to_string(::geteuid()) + "/1234.xml");
    ::setenv("TMPDIR", "/d", 1);
    EXPECT_EQ(CacheFileName(1234), "/d/1234.xml");
    ::setenv("TMP", "", 1); // empty counts as not set
    EXPECT_EQ(CacheFileName(1234), "/d/1234.xml");
    ::setenv("TMP", "/c", 1);
    EXPECT_EQ(CacheFileName(1234), "/c/1234.xml");
    ::setenv("TEMP", "/b", 1);
    EXPECT_EQ(CacheFileName(1234), "/b/1234.xml");
    ::setenv("temp", "/a", 1);
    EXPECT_EQ(CacheFileName(1234), "/a/1234.xml");
    // The decimal id without the feed address's "0".
    EXPECT_EQ(CacheFileName(5), "/a/5.xml");
    EXPECT_EQ(CacheFileName(-7), "/a/-7.xml");
    EXPECT_EQ(CacheFileName(12345), "/a/12345.xml");
}

TEST(MemoryStream, WritesAtThePositionAndMovesIt) {
    TMemoryStream stream;
    stream.Write("abcdef");
    stream.SetPosition(2);
    stream.Write("XY");
    EXPECT_EQ(stream.Bytes(), "abXYef");
    EXPECT_EQ(stream.Position(), 4u);
    stream.Write("1234");
    EXPECT_EQ(stream.Bytes(), "abXY1234");
    stream.SetPosition(10);
    stream.Write("!");
    EXPECT_EQ(stream.Bytes(), std::string("abXY1234\0\0!", 11));
    stream.Clear();
    EXPECT_EQ(stream.Size(), 0u);
    EXPECT_EQ(stream.Position(), 0u);
}

} // namespace
} // namespace nimbora
