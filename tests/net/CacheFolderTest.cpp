// Where the cache lies, and what other local users and odd files at its name can do to it.
#include "net/CacheFolder.h"
#include "net/CacheFile.h"
#include "net/CacheFileName.h"
#include "net/LoadForecastXML.h"
#include "tests/net/CacheFixture.h"
#include "tests/support/ScopedEnv.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace nimbora {
namespace {

using test::FeedAnswer;

constexpr uid_t kOtherUser = 65534; // nobody

class CacheFolderTest : public CacheTest {
protected:
    void SetUp() override {
        CacheTest::SetUp();
        // temp and HOME as they are, the others cleared; all put back after the test.
        for (const char* name : {"temp", "HOME"}) {
            const char* value = std::getenv(name);
            variables_.push_back(std::make_unique<test::ScopedEnv>(
                name, value ? std::optional<std::string>(value) : std::nullopt));
        }
        for (const char* name : {"TEMP", "TMP", "TMPDIR", "XDG_CACHE_HOME"}) {
            variables_.push_back(std::make_unique<test::ScopedEnv>(name, std::nullopt));
        }
    }
    void TearDown() override {
        variables_.clear();
        CacheTest::TearDown();
    }

    // A folder like /tmp: everybody may write, only owners may remove.
    std::string SharedFolder() {
        const std::string shared = temp.File("shared");
        EXPECT_EQ(::mkdir(shared.c_str(), 0700), 0);
        EXPECT_EQ(::chmod(shared.c_str(), 01777), 0);
        return shared;
    }
    std::string OwnSubfolder(const std::string& shared) const {
        return shared + "/nimbora-" + std::to_string(::geteuid());
    }
    static mode_t Mode(const std::string& path) {
        struct stat status {};
        EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
        return status.st_mode;
    }
    static bool CanChangeOwners() { return ::geteuid() == 0; }

    std::vector<std::unique_ptr<test::ScopedEnv>> variables_;
};

TEST_F(CacheFolderTest, WithoutTemporaryVariablesTheUsersCacheFolderServes) {
    ::unsetenv("temp");
    server.Serve(FeedAnswer::Ok(SampleFeed()));
    const struct {
        const char* Name;
        std::string Xdg; // empty: not set
        std::string Home;
        std::string Folder;
    } cases[] = {
        {"XDG_CACHE_HOME", temp.File("xdg"), temp.File("nohome"), temp.File("xdg/nimbora")},
        {"HOME", "", temp.File("home"), temp.File("home/.cache/nimbora")},
        // A relative XDG_CACHE_HOME counts as not set.
        {"relative XDG_CACHE_HOME", "relative", temp.File("home2"),
         temp.File("home2/.cache/nimbora")},
    };
    for (const auto& c : cases) {
        ::mkdir(temp.File("xdg").c_str(), 0700);
        ::mkdir(c.Home.c_str(), 0755);
        if (c.Xdg.empty()) {
            ::unsetenv("XDG_CACHE_HOME");
        } else {
            ::setenv("XDG_CACHE_HOME", c.Xdg.c_str(), 1);
        }
        ::setenv("HOME", c.Home.c_str(), 1);
        EXPECT_EQ(CacheFileName(12345), c.Folder + "/12345.xml") << c.Name;
        const TForecastText result = LoadForecastXML(12345, DownloadParams);
        EXPECT_EQ(result.Text, SampleFeed()) << c.Name;
        EXPECT_EQ(result.CacheProblem, "") << c.Name;
        EXPECT_EQ(ReadFile(c.Folder + "/12345.xml"), SampleFeed()) << c.Name;
        EXPECT_EQ(Mode(c.Folder) & 07777, 0700u) << c.Name;
    }
}

TEST_F(CacheFolderTest, ASharedFolderHoldsAPrivateSubfolder) {
    const std::string shared = SharedFolder();
    ::setenv("temp", shared.c_str(), 1);
    EXPECT_EQ(CacheFileName(27612), OwnSubfolder(shared) + "/27612.xml");
    // A feed planted in the shared folder itself is never read.
    WriteFile(shared + "/27612.xml", kOldFeed);
    server.Serve(FeedAnswer::Status(503, "busy"));
    EXPECT_EQ(LoadForecastXML(27612, DownloadParams).Text, "");
    server.Serve(FeedAnswer::Ok(SampleFeed()));
    EXPECT_EQ(LoadForecastXML(27612, DownloadParams).Text, SampleFeed());
    EXPECT_EQ(Mode(OwnSubfolder(shared)) & 07777, 0700u);
    EXPECT_EQ(ReadFile(shared + "/27612.xml"), kOldFeed);
    // A private folder named by the user is used as it is.
    ::setenv("temp", temp.Path().c_str(), 1);
    EXPECT_EQ(CacheFileName(27612), temp.File("27612.xml"));
}

TEST_F(CacheFolderTest, AnotherUserCannotPlantOrReplaceTheCache) {
    if (!CanChangeOwners()) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    const std::string shared = SharedFolder();
    ::setenv("temp", shared.c_str(), 1);
    const std::string mine = OwnSubfolder(shared);
    const std::string link = temp.File("elsewhere");
    ASSERT_EQ(::mkdir(link.c_str(), 0700), 0);
    WriteFile(link + "/27612.xml", kOldFeed);
    // What another user can put at the subfolder's name before we come: a folder of
    // their own (empty or with a planted feed), one of ours opened to everybody, a link.
    const struct {
        const char* Name;
        std::function<void()> Plant;
        const char* Fault;
    } cases[] = {
        {"their folder",
         [&] {
             ASSERT_EQ(::mkdir(mine.c_str(), 0755), 0);
             WriteFile(mine + "/27612.xml", kOldFeed);
             ASSERT_EQ(::chown((mine + "/27612.xml").c_str(), kOtherUser, kOtherUser), 0);
             ASSERT_EQ(::chown(mine.c_str(), kOtherUser, kOtherUser), 0);
         },
         "belongs to another user"},
        {"writable by all",
         [&] {
             ASSERT_EQ(::mkdir(mine.c_str(), 0700), 0);
             ASSERT_EQ(::chmod(mine.c_str(), 0777), 0);
             WriteFile(mine + "/27612.xml", kOldFeed);
         },
         "can be written by other users"},
        {"a link", [&] { ASSERT_EQ(::symlink(link.c_str(), mine.c_str()), 0); },
         "cannot be opened"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(mine);
        c.Plant();
        // A failed refresh never shows the planted feed.
        server.Serve(FeedAnswer::Status(503, "busy"));
        EXPECT_EQ(LoadForecastXML(27612, DownloadParams).Text, "") << c.Name;
        // A good one still shows the new feed, and says why it was not kept.
        server.Serve(FeedAnswer::Ok(SampleFeed()));
        const TForecastText result = LoadForecastXML(27612, DownloadParams);
        EXPECT_EQ(result.Text, SampleFeed()) << c.Name;
        EXPECT_NE(result.CacheProblem.find(c.Fault), std::string::npos)
            << c.Name << ": " << result.CacheProblem;
    }
    EXPECT_EQ(ReadFile(link + "/27612.xml"), kOldFeed);
}

TEST_F(CacheFolderTest, OddFilesAtTheCacheNameAreNeitherFollowedNorWaitedOn) {
    const std::string path = temp.File("12345.xml");
    const std::string good = PlantOldFeed("good", kOldFeed);
    const struct {
        const char* Name;
        std::function<void()> Plant;
    } cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"link to a feed", [&] { ASSERT_EQ(::symlink(good.c_str(), path.c_str()), 0); }},
        {"folder", [&] { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); }},
    };
    server.Serve(FeedAnswer::Status(503, "busy"));
    for (const auto& c : cases) {
        std::filesystem::remove_all(path);
        c.Plant();
        auto load = std::async(std::launch::async,
                               [this] { return LoadForecastXML(12345, DownloadParams); });
        if (load.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // A writer lets a reader blocked on the FIFO go, so that the test can end.
            const int unblock = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            ADD_FAILURE() << c.Name << ": the load waits on the file";
            load.wait();
            ::close(unblock);
            continue;
        }
        EXPECT_EQ(load.get().Text, "") << c.Name;
        EXPECT_THROW(ReadCacheFile(path), CacheFileError) << c.Name;
    }
}

} // namespace
} // namespace nimbora
