// The cache folder kept bounded: old forecasts, unused towns and a killed write's leftovers
// go; the cap on files and bytes takes the oldest first; planted links, FIFOs and files of
// other names stay as they are; a town that is asked keeps its record.

#include "feeds/directory/CacheSweep.h"
#include "feeds/directory/CacheRecords.h"
#include "feeds/directory/ForecastStore.h"
#include "feeds/directory/TownDirectory.h"
#include "tests/support/TempFolder.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace nimbora::test {
namespace {

namespace fs = std::filesystem;
using feeds::ProviderAnswer;
using feeds::TownInfo;

constexpr std::int64_t kDay = 86400;

// Whole seconds of the system clock, the scale of a file's st_mtime, so the two can be subtracted.
std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The content is no valid record; the sweep tests depend only on a file's name, size and age.
void Write(const std::string& path, std::size_t bytes = 10) {
    std::ofstream(path) << std::string(bytes, 'x');
}

// Sets both times back. NOFOLLOW ages a link itself and not its target. A failed ASSERT here
// returns from this helper only, and the calling test goes on.
void Age(const std::string& path, std::int64_t seconds) {
    const timespec when{static_cast<time_t>(Now() - seconds), 0};
    const timespec times[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Looks at the entry itself, not through a link; -1 means it could not be read.
std::int64_t AgeOf(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? Now() - info.st_mtime : -1;
}

TEST(CacheSweep, OldRecordsGoAndWhatIsNotOursStays) {
    TempFolder temp;
    const feeds::CacheFolder cache(temp.File("cache"));
    ASSERT_TRUE(cache.Usable()) << cache.Problem();
    // The target of the link planted below, old enough that its age alone would not spare it if
    // the sweep went through the link.
    Write(temp.File("outside.json"));
    Age(temp.File("outside.json"), 1000 * kDay);
    // Ages lie on both sides of each limit: a forecast's between 1 and 3 days, a town's between 89
    // and 91, a temporary's between a minute and two hours. The last three are old but do not fit
    // the record names, two of them only just.
    const struct {
        const char* Name;
        std::int64_t Age;
        bool Stays;
    } files[] = {
        {"forecast-1.json", 1 * kDay, true},
        {"forecast-2.json", 3 * kDay, false},
        {"town-1-en.json", 89 * kDay, true},
        {"town-2-ru.json", 91 * kDay, false},
        {".part-forecast-3.json-a1B2c3", 2 * 3600, false}, // a killed write's leftover
        {".part-forecast-4.json-d4E5f6", 60, true},        // a write under way
        {"notes.txt", 1000 * kDay, true},
        {"forecast-x.json", 1000 * kDay, true},
        {"town-5-english.json", 1000 * kDay, true},
    };
    for (const auto& f : files) {
        // Written first and aged after, since writing sets the time to now.
        Write(cache.Path() + "/" + f.Name);
        Age(cache.Path() + "/" + f.Name, f.Age);
    }
    // Planted under record names: a FIFO and a link to a file outside, both old.
    ASSERT_EQ(mkfifo((cache.Path() + "/forecast-9.json").c_str(), 0600), 0);
    Age(cache.Path() + "/forecast-9.json", 1000 * kDay);
    fs::create_symlink(temp.File("outside.json"), cache.Path() + "/forecast-8.json");
    Age(cache.Path() + "/forecast-8.json", 1000 * kDay);

    const feeds::SweepTally tally = feeds::SweepCache(cache, Now());
    // forecast-2, town-2 and the two-hour-old temporary: a removed leftover counts here, though a
    // temporary that stays is not counted as kept.
    EXPECT_EQ(tally.Removed, 3u);
    EXPECT_EQ(tally.Kept, 2u); // the two records; temporaries and foreign files do not count
    for (const auto& f : files) {
        // symlink_status reports on the entry itself, where status would follow a link.
        EXPECT_EQ(fs::exists(fs::symlink_status(cache.Path() + "/" + f.Name)), f.Stays) << f.Name;
    }
    EXPECT_TRUE(fs::is_fifo(cache.Path() + "/forecast-9.json"));
    EXPECT_TRUE(fs::is_symlink(cache.Path() + "/forecast-8.json"));
    EXPECT_TRUE(fs::exists(temp.File("outside.json")));
}

TEST(CacheSweep, BeyondTheCapTheOldestRecordsGoFirst) {
    // In each case only one cap can bite. The 30 files make 30000 bytes, far below 1 << 20, so the
    // first case stops at 10 files. In the second, four files make 4000 bytes and a fifth would
    // pass 4500, while 100 files are never reached.
    const struct {
        const char* Name;
        std::size_t MaxFiles;
        std::uint64_t MaxBytes;
        std::size_t Kept;
    } cases[] = {
        {"files", 10, 1 << 20, 10}, {"bytes", 100, 4500, 4}, // 1000 bytes a file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempFolder temp;
        const feeds::CacheFolder cache(temp.File("cache"));
        for (int i = 0; i < 30; ++i) { // forecast-0 the newest
            const std::string path = cache.Path() + "/forecast-" + std::to_string(i) + ".json";
            Write(path, 1000);
            // One minute apart, so the order is definite; the oldest is 29 minutes old, well
            // within the age limit, which leaves removal to the cap alone.
            Age(path, i * 60);
        }
        feeds::CacheBounds bounds;
        bounds.MaxFiles = c.MaxFiles;
        bounds.MaxBytes = c.MaxBytes;
        const feeds::SweepTally tally = feeds::SweepCache(cache, Now(), bounds);
        EXPECT_EQ(tally.Kept, c.Kept);
        EXPECT_EQ(tally.Removed, 30 - c.Kept);
        // Forecasts 0 up to Kept - 1 are the newest and must be the ones left; a right count with
        // the wrong files fails here.
        for (std::size_t i = 0; i < 30; ++i) {
            EXPECT_EQ(fs::exists(cache.Path() + "/forecast-" + std::to_string(i) + ".json"),
                      i < c.Kept)
                << i;
        }
    }
}

// Answers every town with one hour of mild weather.
class AnyTownProvider : public feeds::WeatherProvider {
public:
    ProviderAnswer<TownInfo> ResolveTown(std::int64_t id, const std::string&) override {
        return TownInfo{id, "Town", "", "", 10, 20, "Europe/Paris"};
    }
    ProviderAnswer<feeds::HourlyForecast> Forecast(const TownInfo& town) override {
        feeds::HourlyForecast forecast;
        forecast.Town = town;
        forecast.Provider = "test";
        forecast.FetchedAt = Now();
        // Integer division rounds down to the full hour: 7300 becomes 7200.
        forecast.Hours.push_back({Now() / 3600 * 3600, 1.0, {}, {}, {}, {}, {}, {}, {}, {}, 3});
        return forecast;
    }
    ProviderAnswer<std::vector<TownInfo>> Search(const std::string&, const std::string&,
                                                 int) override {
        return std::vector<TownInfo>{};
    }
};

TEST(CacheSweep, ManyTownsLeaveABoundedFolderAndATownInUseKeepsItsRecord) {
    TempFolder temp;
    const feeds::CacheFolder cache(temp.File("cache"));
    AnyTownProvider provider;
    feeds::CacheBounds bounds;
    bounds.MaxFiles = 20;
    {
        // No time zone town is needed, as the ids from 100 on are resolved by the provider.
        feeds::TownDirectory towns(&provider, cache, [] { return std::nullopt; });
        feeds::ForecastStore store(provider, cache, std::chrono::minutes(30), bounds);
        // 200 towns, each with a town record and a forecast record, would leave about 400 files if
        // nothing were swept; the check below allows 20 + 32 = 52.
        for (std::int64_t id = 100; id < 300; ++id) {
            ASSERT_TRUE(store.Get(towns.Resolve(id, "en").Value(), Now()));
        }
    }
    // Counts every entry in the folder, temporaries too, after the store and the directory are
    // destroyed.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(cache.Path())) {
        ++files;
    }
    // Swept every 32 writes: the cap holds within that margin.
    EXPECT_LE(files, bounds.MaxFiles + 32);

    // A town asked after long renews its record's time; one never asked again goes.
    const std::string used = cache.Path() + "/" + feeds::TownRecordName(299, "en");
    const std::string unused = cache.Path() + "/" + feeds::TownRecordName(298, "en");
    // The last two towns resolved have the newest town records, so the cap should have spared
    // them; the rest of the test needs both files.
    ASSERT_TRUE(fs::exists(used) && fs::exists(unused));
    // 100 days is past the age at which the first test sees a town record removed.
    Age(used, 100 * kDay);
    Age(unused, 100 * kDay);
    // A new directory holds no towns in memory, so this request has to reach beyond it and renews
    // the record's time.
    feeds::TownDirectory restarted(&provider, cache, [] { return std::nullopt; });
    ASSERT_TRUE(restarted.Resolve(299, "en"));
    EXPECT_LT(AgeOf(used), kDay);
    // Must come after the request: until then both records are equally old and both would go. The
    // default bounds apply here, not the cap of 20, so age decides between the two.
    feeds::SweepCache(cache, Now());
    EXPECT_TRUE(fs::exists(used));
    EXPECT_FALSE(fs::exists(unused));
}

} // namespace
} // namespace nimbora::test
