// Five refreshes of one town at once, while the cache file keeps being replaced.
#include "net/CacheFile.h"
#include "net/LoadForecastXML.h"
#include "tests/net/CacheFixture.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace nimbora {
namespace {

using test::FeedAnswer;

constexpr int kThreads = 5;
constexpr int kCallsPerThread = 40;
constexpr int kDatedVersions = 200;

// Whole feeds of clearly different lengths, each recognisable as a whole.
std::string ServerFeed(int n) {
    const std::size_t length = static_cast<std::size_t>(n % 7) * 9000;
    return SampleFeedWith("<pad n=\"" + std::to_string(n) + "\">" +
                          std::string(length, static_cast<char>('a' + n % 26)) + "</pad>\n");
}

std::string DatedFeed(int n) {
    return "<?xml version=\"1.0\"?><dated n=\"" + std::to_string(n) + "\"/>" +
           std::string(static_cast<std::size_t>(n % 5) * 3000, 'd');
}

class ConcurrencyTest : public CacheTest {};

TEST_F(ConcurrencyTest, EveryCallGetsAWholeFeedWithTheTimeOfItsOwnFile) {
    std::atomic<int> served{0};
    server.Serve([&](const std::string&) {
        const int n = served++;
        // Every third answer fails, so that some calls return what another one wrote.
        return n % 3 == 2 ? FeedAnswer::Status(503, "busy") : FeedAnswer::Ok(ServerFeed(n % 7));
    });
    std::map<std::string, bool> serverFeeds;
    for (int n = 0; n < 7; ++n) {
        serverFeeds[ServerFeed(n)] = true;
    }

    // Beside the refreshes, versions with known modification times replace the file the same
    // way, so that a text read apart from its time would show.
    const std::string path = temp.File("12345.xml");
    const std::time_t base = OldTime();
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // Until the refreshes end; the bound only guards against a hang.
        for (int i = 0; i < 1000000 && !done; ++i) {
            const int n = i % kDatedVersions;
            const std::string staged = temp.File("staged");
            WriteCacheFile(staged, DatedFeed(n));
            SetModifiedTime(staged, base + 2 * n);
            ASSERT_EQ(std::rename(staged.c_str(), path.c_str()), 0);
        }
    });

    std::mutex mutex;
    std::vector<TForecastText> results;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kCallsPerThread; ++i) {
                TForecastText result = LoadForecastXML(12345, DownloadParams);
                std::lock_guard lock(mutex);
                results.push_back(std::move(result));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    done = true;
    writer.join();

    const TDateTime testStart = LoadTimeFromFileTime(std::time(nullptr) - 120);
    int dated = 0;
    for (const TForecastText& result : results) {
        if (serverFeeds.count(result.Text) != 0) {
            EXPECT_GE(result.Loaded, testStart);
            continue;
        }
        bool matched = false;
        for (int n = 0; n < kDatedVersions && !matched; ++n) {
            if (result.Text == DatedFeed(n)) {
                matched = true;
                ++dated;
                EXPECT_EQ(result.Loaded, LoadTimeFromFileTime(base + 2 * n)) << n;
            }
        }
        // Empty only before any file existed.
        EXPECT_TRUE(matched || result.Text.empty())
            << "torn text of " << result.Text.size() << " bytes";
    }
    EXPECT_EQ(results.size(), static_cast<std::size_t>(kThreads * kCallsPerThread));
    EXPECT_EQ(served.load(), kThreads * kCallsPerThread);
    EXPECT_GT(dated, 0); // the pairing of text and time was put to the test
    // Nothing is left behind by the writers.
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

} // namespace
} // namespace nimbora
