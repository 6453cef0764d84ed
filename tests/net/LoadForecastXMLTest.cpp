#include "net/LoadForecastXML.h"

#include "net/CacheFile.h"
#include "net/CacheFileName.h"
#include "net/CompleteFeed.h"
#include "net/FeedSize.h"
#include "tests/net/CacheFixture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SmallDisk.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace nimbora {
namespace {

using test::FeedAnswer;

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class LoadForecastXMLTest : public CacheTest {};

TEST_F(LoadForecastXMLTest, AFreshFeedReplacesTheCacheAndComesWithItsTime) {
    const std::string path = PlantOldFeed("12345.xml", kOldFeed);
    server.Serve(FeedAnswer::Ok(kFeed));
    const TForecastText result = LoadForecastXML(12345, DownloadParams);
    EXPECT_EQ(result.Text, kFeed);
    EXPECT_EQ(ReadFile(path), kFeed);
    EXPECT_EQ(result.Loaded, LoadTimeFromFileTime(ModifiedTime(path)));
    EXPECT_GE(ModifiedTime(path), std::time(nullptr) - 60);
    struct stat status {};
    ASSERT_EQ(::lstat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string>{"12345.xml"});
    // The shared parameters are only read.
    EXPECT_EQ(DownloadParams.URL, "");
}

TEST_F(LoadForecastXMLTest, FetchesTheTownsAddressAndNamesTheFileByItsId) {
    server.Serve(FeedAnswer::Ok(kFeed));
    EXPECT_EQ(LoadForecastXML(1234, DownloadParams).Text, kFeed);
    EXPECT_EQ(LoadForecastXML(12345, DownloadParams).Text, kFeed);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")),
              "GET http://feed2.nimbora.example/xml/01234_1.xml HTTP/1.1");
    EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")),
              "GET http://feed.nimbora.example/xml/12345_1.xml HTTP/1.1");
    EXPECT_EQ(FolderEntries(temp.Path()), (std::vector<std::string>{"1234.xml", "12345.xml"}));
    EXPECT_EQ(CacheFileName(1234), temp.File("1234.xml"));
}

TEST_F(LoadForecastXMLTest, WithoutANewFeedThePreviousOneComesWithItsEarlierTime) {
    std::string unreachable;
    {
        test::FeedServer gone;
        unreachable = gone.Address();
    }
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n";
    const struct {
        const char* Name;
        FeedAnswer Answer;
    } cases[] = {
        {"error page", FeedAnswer::Status(404, "<html>not found</html>")},
        {"server error", FeedAnswer::Status(500, "Internal error")},
        // Error pages that are XHTML begin like a feed; they must not replace it.
        {"XHTML error page", FeedAnswer::Status(404, "<?xml version=\"1.0\"?><html/>")},
        {"XHTML gateway error", FeedAnswer::Status(502, "<?xml version=\"1.0\"?><html/>")},
        {"empty body", FeedAnswer::Ok("")},
        {"byte-order mark", FeedAnswer::Ok("\xEF\xBB\xBF" + kFeed)},
        {"white space in front", FeedAnswer::Ok(" " + kFeed)},
        {"upper case", FeedAnswer::Ok("<?XML version=\"1.0\"?>")},
        {"shorter than five bytes", FeedAnswer::Ok("<?xm")},
        {"cut short", FeedAnswer::Raw(head + kFeed)},
        {"reset", FeedAnswer::Raw(head + kFeed, FeedAnswer::End::Reset)},
        {"redirect loop", FeedAnswer::Redirect("http://feed.nimbora.example/xml/12345_1.xml")},
        {"stalled", FeedAnswer::Raw(head + kFeed, FeedAnswer::End::Stall)},
        // Answers of 200 that begin like a feed but are none, or only part of one.
        {"bare declaration", FeedAnswer::Ok("<?xml")},
        {"portal page", FeedAnswer::Ok("<?xml version=\"1.0\"?>\n<!DOCTYPE html>\n"
                                       "<html><body>Log in to continue</body></html>")},
        {"half a feed, closed", FeedAnswer::Raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" +
                                                kFeed.substr(0, kFeed.size() / 2))},
        {"cut inside the last tag",
         FeedAnswer::Ok(kFeed.substr(0, kFeed.rfind("</NIMBORA>") + 5), false)},
        {"closed by another tag", FeedAnswer::Ok(kFeed + "</TOWN>")},
        {"no forecast in it",
         FeedAnswer::Ok("<?xml version=\"1.0\"?><NIMBORA><TOWN index=\"1\"/></NIMBORA>")},
    };
    const std::string path = PlantOldFeed("12345.xml", kOldFeed);
    for (const auto& c : cases) {
        server.Serve(c.Answer);
        const TForecastText result = LoadForecastXML(12345, DownloadParams);
        EXPECT_EQ(result.Text, kOldFeed) << c.Name;
        EXPECT_EQ(result.Loaded, OldLoadTime()) << c.Name;
        EXPECT_EQ(ReadFile(path), kOldFeed) << c.Name;
    }
    DownloadParams.ProxyAddress = unreachable;
    const TForecastText offline = LoadForecastXML(12345, DownloadParams);
    EXPECT_EQ(offline.Text, kOldFeed);
    EXPECT_EQ(offline.Loaded, OldLoadTime());
    EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string>{"12345.xml"});
}

TEST_F(LoadForecastXMLTest, AGoodDownloadThenAFailedOneGiveTheSameTextAndTime) {
    server.Serve(FeedAnswer::Ok(kFeed, /*declareLength=*/false));
    const TForecastText first = LoadForecastXML(12345, DownloadParams);
    ASSERT_EQ(first.Text, kFeed);
    SetModifiedTime(temp.File("12345.xml"), OldTime());
    server.Serve(FeedAnswer::Status(503, "busy"));
    const TForecastText second = LoadForecastXML(12345, DownloadParams);
    EXPECT_EQ(second.Text, kFeed);
    EXPECT_EQ(second.Loaded, OldLoadTime());
}

// Beside the feed, a load says whether it brought a new one and, when not, what answered:
// the status and the start of the answer (the service's short text), with or without a feed
// kept, so that the window can say why.
TEST_F(LoadForecastXMLTest, ALoadWithoutANewFeedSaysWhatAnswered) {
    std::string unreachable;
    {
        test::FeedServer gone;
        unreachable = gone.Address();
    }
    struct Case {
        const char* Name;
        FeedAnswer Answer;
        long Status;
        std::string Text;
    };
    const Case cases[] = {
        {"unknown town", FeedAnswer::Status(404, "no such town: no town 7\n"), 404,
         "no such town: no town 7\n"},
        {"provider", FeedAnswer::Status(502, "the forecast provider failed: x\n"), 502,
         "the forecast provider failed: x\n"},
        {"a long page, cut", FeedAnswer::Status(500, std::string(5000, 'p')), 500,
         std::string(kErrorTextMax, 'p')},
        {"no feed in a 200", FeedAnswer::Ok("<html>busy</html>"), 200, "<html>busy</html>"},
        {"connection reset", FeedAnswer::Raw("", FeedAnswer::End::Reset), 0, ""},
    };
    for (const bool kept : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (kept ? ", a feed kept" : ", none kept"));
            std::filesystem::remove(temp.File("12345.xml"));
            if (kept) {
                PlantOldFeed("12345.xml", kOldFeed);
            }
            server.Serve(c.Answer);
            const TForecastText result = LoadForecastXML(12345, DownloadParams);
            EXPECT_FALSE(result.Fresh);
            EXPECT_EQ(result.Status, c.Status);
            EXPECT_EQ(result.ErrorText, c.Text);
            EXPECT_EQ(result.Text, kept ? kOldFeed : "");
        }
    }
    DownloadParams.ProxyAddress = unreachable;
    const TForecastText offline = LoadForecastXML(12345, DownloadParams);
    EXPECT_EQ(offline.Status, 0);
    EXPECT_FALSE(offline.Fresh);

    DownloadParams.ProxyAddress = server.Address();
    server.Serve(FeedAnswer::Ok(kFeed));
    const TForecastText fresh = LoadForecastXML(12345, DownloadParams);
    EXPECT_TRUE(fresh.Fresh);
    EXPECT_EQ(fresh.Status, 200);
    EXPECT_EQ(fresh.ErrorText, "");
}

// The empty text stands for "no feed": the download was asked for and failed, and nothing
// usable was kept. Each case asks the server once, and the same setting then loads a feed,
// so an empty text from a download that never went out cannot pass for one.
TEST_F(LoadForecastXMLTest, NoFeedAndNoUsableCacheGiveTheEmptyText) {
    struct Case {
        const char* Name;
        const char* Planted; // the cache file's bytes, or none
        FeedAnswer Answer;
    };
    const Case cases[] = {
        {"no cache, not found", nullptr, FeedAnswer::Status(404, "gone")},
        {"no cache, an empty answer", nullptr, FeedAnswer::Ok("")},
        {"no cache, the connection closed", nullptr, FeedAnswer::Raw("")},
        {"an empty cache, not found", "", FeedAnswer::Status(404, "gone")},
        {"an empty cache, no feed in the answer", "", FeedAnswer::Ok("<html>busy</html>")},
    };
    const std::string path = temp.File("12345.xml");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove(path);
        if (c.Planted != nullptr) {
            PlantOldFeed("12345.xml", c.Planted);
        }
        server.ClearRequests();
        server.Serve(c.Answer);
        const TForecastText result = LoadForecastXML(12345, DownloadParams);
        EXPECT_EQ(result.Text, "");
        EXPECT_EQ(result.CacheProblem, "");
        EXPECT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(std::filesystem::exists(path), c.Planted != nullptr);
        if (c.Planted != nullptr) {
            EXPECT_EQ(ReadFile(path), c.Planted);
            EXPECT_EQ(ModifiedTime(path), OldTime()); // neither replaced nor touched
        }

        server.Serve(FeedAnswer::Ok(kFeed));
        EXPECT_EQ(LoadForecastXML(12345, DownloadParams).Text, kFeed);
        EXPECT_EQ(ReadFile(path), kFeed);
    }
    EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string>{"12345.xml"});
}

TEST_F(LoadForecastXMLTest, TheFeedBoundIsTheSameForTheDownloadTheCheckAndTheCache) {
    // A whole feed padded inside a comment to a given length.
    const auto padded = [](std::size_t length) {
        const std::string bare = SampleFeedWith("<!---->");
        return SampleFeedWith("<!--" + std::string(length - bare.size(), '.') + "-->");
    };
    const std::string atBound = padded(kMaxFeedBytes);
    ASSERT_EQ(atBound.size(), kMaxFeedBytes);
    EXPECT_TRUE(IsCompleteFeed(atBound));
    EXPECT_FALSE(IsCompleteFeed(padded(kMaxFeedBytes + 1)));

    // A feed at the bound is kept and read back; one past it leaves the old feed.
    const std::string path = PlantOldFeed("12345.xml", kFeed);
    server.Serve(FeedAnswer::Ok(padded(kMaxFeedBytes + 1)));
    EXPECT_EQ(LoadForecastXML(12345, DownloadParams).Text, kFeed);
    server.Serve(FeedAnswer::Ok(atBound, false));
    EXPECT_EQ(LoadForecastXML(12345, DownloadParams).Text, atBound);
    EXPECT_EQ(ReadFile(path), atBound);

    // A cache file past the bound (planted, or left by another program) is not read.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << padded(kMaxFeedBytes + 1);
    server.Serve(FeedAnswer::Status(503, "busy"));
    EXPECT_EQ(LoadForecastXML(12345, DownloadParams).Text, "");
    EXPECT_THROW(ReadCacheFile(path), CacheFileError);
}

TEST_F(LoadForecastXMLTest, AFeedThatCannotBeKeptIsStillGivenWithTheReason) {
    server.Serve(FeedAnswer::Ok(kFeed));
    const std::string file = temp.File("not-a-folder");
    WriteFile(file, "x");
    const TDateTime before = LoadTimeFromFileTime(std::time(nullptr) - 2);
    for (const std::string& folder : {temp.File("missing"), file}) {
        const test::ScopedEnv cache("temp", folder);
        const TForecastText result = LoadForecastXML(12345, DownloadParams);
        EXPECT_EQ(result.Text, kFeed) << folder;
        EXPECT_GE(result.Loaded, before) << folder;
        EXPECT_NE(result.CacheProblem.find(folder), std::string::npos) << result.CacheProblem;
    }
    // A folder the user named is never created.
    EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string>{"not-a-folder"});
    // Kept when it can be: no problem to tell.
    EXPECT_EQ(LoadForecastXML(12345, DownloadParams).CacheProblem, "");
}

TEST_F(LoadForecastXMLTest, AFullDiskKeepsTheOldFileAndGivesTheNewFeed) {
    // A file-size limit makes the write fail even for root, while the old file stays
    // readable.
    const std::string path = PlantOldFeed("12345.xml", kOldFeed);
    server.Serve(FeedAnswer::Ok(kFeed));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const TForecastText result = LoadForecastXML(12345, DownloadParams);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(result.Text, kFeed);
    EXPECT_NE(result.CacheProblem.find("cannot be written"), std::string::npos)
        << result.CacheProblem;
    EXPECT_EQ(ReadFile(path), kOldFeed);
    EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string>{"12345.xml"});

    // A real disk without space left, where a good download comes and then a bad one.
    const std::string disk = temp.File("disk");
    ASSERT_EQ(::mkdir(disk.c_str(), 0700), 0);
    const test::SmallDisk smallDisk(disk, 64 * 1024);
    if (!smallDisk.Mounted()) {
        GTEST_SKIP() << "no right to mount a small disk";
    }
    PlantOldFeed("disk/12345.xml", kOldFeed);
    ASSERT_TRUE(smallDisk.Fill());
    TForecastText full;
    TForecastText afterwards;
    {
        const test::ScopedEnv cache("temp", disk);
        full = LoadForecastXML(12345, DownloadParams);
        server.Serve(FeedAnswer::Status(503, "busy"));
        afterwards = LoadForecastXML(12345, DownloadParams);
    }
    EXPECT_EQ(full.Text, kFeed);
    EXPECT_NE(full.CacheProblem.find("No space left"), std::string::npos) << full.CacheProblem;
    EXPECT_EQ(ReadFile(disk + "/12345.xml"), kOldFeed);
    EXPECT_EQ(FolderEntries(disk), (std::vector<std::string>{"12345.xml", "filler"}));
    // Nothing newer could be kept: a failed download falls back to the old file.
    EXPECT_EQ(afterwards.Text, kOldFeed);
    EXPECT_EQ(afterwards.Loaded, OldLoadTime());
}

TEST_F(LoadForecastXMLTest, ALinkAtTheCacheNameIsReplacedNotFollowed) {
    const std::string victim = temp.File("victim");
    WriteFile(victim, "precious");
    const std::string path = temp.File("12345.xml");
    ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
    server.Serve(FeedAnswer::Ok(kFeed));
    EXPECT_EQ(LoadForecastXML(12345, DownloadParams).Text, kFeed);
    EXPECT_EQ(ReadFile(victim), "precious");
    struct stat status {};
    ASSERT_EQ(::lstat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(ReadFile(path), kFeed);
}

TEST_F(LoadForecastXMLTest, TheFeedPassesByteForByte) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    const std::string feed = SampleFeedWith(bytes + std::string(5000, '\0') + "\r\n\r\n");
    server.Serve(FeedAnswer::Ok(feed));
    const TForecastText result = LoadForecastXML(12345, DownloadParams);
    EXPECT_EQ(result.Text.size(), feed.size());
    EXPECT_EQ(result.Text, feed);
}

} // namespace
} // namespace nimbora
