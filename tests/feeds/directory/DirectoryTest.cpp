// Towns resolved once and forecasts kept for a while: what asks the provider and what does
// not, the town of the local time zone, and the cache folder across instances.

#include "feeds/directory/CacheRecords.h"
#include "feeds/directory/ForecastStore.h"
#include "feeds/directory/TownDirectory.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace nimbora::test {
namespace {

using feeds::ProviderAnswer;
using feeds::ProviderStatus;
using feeds::TownInfo;

// A provider in the test's hands: counts its calls and answers as told.
class CountingProvider : public feeds::WeatherProvider {
public:
    ProviderAnswer<TownInfo> ResolveTown(std::int64_t id, const std::string& language) override {
        ++townCalls;
        if (id != 42) {
            return base::Fail(ProviderStatus::Unknown, "no such town");
        }
        return TownInfo{42, language == "ru" ? "Город" : "Town", "", "", 10, 20, "Europe/Paris"};
    }
    ProviderAnswer<feeds::HourlyForecast> Forecast(const TownInfo& town) override {
        ++forecastCalls;
        if (fail) {
            return base::Fail(ProviderStatus::Failed, "down");
        }
        feeds::HourlyForecast forecast;
        forecast.Town = town;
        forecast.Provider = "test";
        forecast.FetchedAt = fetchedAt;
        forecast.Hours.push_back({fetchedAt, 1.0, {}, {}, {}, {}, {}, {}, {}, {}, 3});
        return forecast;
    }
    ProviderAnswer<std::vector<TownInfo>> Search(const std::string&, const std::string&,
                                                 int) override {
        return std::vector<TownInfo>{};
    }
    int townCalls = 0, forecastCalls = 0;
    bool fail = false;
    std::int64_t fetchedAt = 1'800'000'000;
};

TEST(TownDirectory, ResolvesOncePerLanguageAndKnowsWithoutAsking) {
    TempFolder folder;
    const feeds::CacheFolder cache(folder.File("cache"));
    CountingProvider provider;
    {
        feeds::TownDirectory towns(&provider, cache, [] { return std::nullopt; });
        EXPECT_FALSE(towns.Known(42, "en"));
        EXPECT_EQ(provider.townCalls, 0);
        EXPECT_EQ(towns.Resolve(42, "en").Value().Name, "Town");
        EXPECT_EQ(towns.Resolve(42, "en").Value().Name, "Town");
        EXPECT_EQ(provider.townCalls, 1);
        EXPECT_EQ(towns.Known(42, "ru")->Name, "Town"); // another language, as far as known
        EXPECT_EQ(towns.Resolve(42, "ru").Value().Name, "Город");
        EXPECT_EQ(provider.townCalls, 2);
        EXPECT_EQ(towns.Resolve(7, "en").Kind(), ProviderStatus::Unknown);
        EXPECT_EQ(towns.Resolve(7, "en").Kind(), ProviderStatus::Unknown); // remembered
        EXPECT_EQ(provider.townCalls, 3);
    }
    // A new directory on the same folder asks nothing for what it kept.
    feeds::TownDirectory again(&provider, cache, [] { return std::nullopt; });
    EXPECT_EQ(again.Resolve(42, "ru").Value().Name, "Город");
    EXPECT_EQ(provider.townCalls, 3);
}

TEST(TownDirectory, IdOneIsTheTownOfTheLocalTimeZone) {
    const feeds::CacheFolder none;
    CountingProvider provider;
    feeds::TownDirectory towns(&provider, none, [] {
        return std::optional<feeds::ZoneTown>({"Asia/Kathmandu", "Kathmandu", 27.7167, 85.3167});
    });
    const ProviderAnswer<TownInfo> town = towns.Resolve(feeds::kLocalZoneTownId, "ru");
    ASSERT_TRUE(town);
    EXPECT_EQ(town.Value().Id, 1);
    EXPECT_EQ(town.Value().Name, "Kathmandu");
    EXPECT_EQ(town.Value().TimeZone, "Asia/Kathmandu");
    EXPECT_DOUBLE_EQ(town.Value().Latitude, 27.7167);
    EXPECT_TRUE(towns.Known(1, "en"));
    EXPECT_EQ(provider.townCalls, 0);

    feeds::TownDirectory zoneless(&provider, none, [] { return std::nullopt; });
    EXPECT_EQ(zoneless.Resolve(1, "en").Kind(), ProviderStatus::Unknown);
    EXPECT_FALSE(zoneless.Known(1, "en"));
    EXPECT_EQ(provider.townCalls, 0);
}

// The computer's zone changes under a running service: town 1 is the new zone's town at the
// next request, and the forecast held for the old one is not given for it.
TEST(TownDirectory, TownOneFollowsAChangeOfTheZone) {
    TempFolder folder;
    const feeds::CacheFolder cache(folder.File("cache"));
    CountingProvider provider;
    std::optional<feeds::ZoneTown> zone = feeds::ZoneTown{"Europe/Berlin", "Berlin", 52.52, 13.405};
    feeds::TownDirectory towns(&provider, cache, [&] { return zone; });
    feeds::ForecastStore store(provider, cache);
    const std::int64_t t = provider.fetchedAt;
    const auto berlin = towns.Resolve(feeds::kLocalZoneTownId, "en");
    ASSERT_TRUE(berlin);
    ASSERT_TRUE(store.Get(berlin.Value(), t));

    zone = feeds::ZoneTown{"Asia/Kathmandu", "Kathmandu", 27.7167, 85.3167};
    const auto kathmandu = towns.Resolve(feeds::kLocalZoneTownId, "en");
    ASSERT_TRUE(kathmandu);
    EXPECT_EQ(kathmandu.Value().Name, "Kathmandu");
    const auto forecast = store.Get(kathmandu.Value(), t + 60);
    ASSERT_TRUE(forecast);
    EXPECT_EQ(forecast.Value()->Town.TimeZone, "Asia/Kathmandu");
    EXPECT_EQ(provider.forecastCalls, 2);
    EXPECT_EQ(provider.townCalls, 0);
}

TEST(ForecastStore, KeepsAForecastForHalfAnHourAtTheTownsPlace) {
    TempFolder folder;
    const feeds::CacheFolder cache(folder.File("cache"));
    CountingProvider provider;
    feeds::ForecastStore store(provider, cache);
    const TownInfo town{42, "Town", "", "", 10, 20, "Europe/Paris"};
    const std::int64_t t = provider.fetchedAt;
    EXPECT_FALSE(store.Peek(42));

    EXPECT_TRUE(store.Get(town, t));
    EXPECT_TRUE(store.Get(town, t + 29 * 60));
    EXPECT_EQ(provider.forecastCalls, 1);
    // Another store on the folder (a restarted service) needs no call either.
    feeds::ForecastStore restarted(provider, cache);
    EXPECT_EQ(restarted.Get(town, t + 60).Value()->FetchedAt, t);
    EXPECT_EQ(provider.forecastCalls, 1);

    TownInfo moved = town; // the time zone's town after the computer moved
    moved.Latitude = 11;
    EXPECT_TRUE(store.Get(moved, t + 60));
    EXPECT_EQ(provider.forecastCalls, 2);

    // Stale: asked again; a failure then is not kept, and the old data stays for the pages.
    provider.fail = true;
    const auto failed = store.Get(moved, t + 31 * 60);
    EXPECT_EQ(failed.Kind(), ProviderStatus::Failed);
    EXPECT_EQ(failed.Error(), "down");
    EXPECT_EQ(store.Get(moved, t + 31 * 60).Kind(), ProviderStatus::Failed);
    EXPECT_EQ(provider.forecastCalls, 4);
    ASSERT_TRUE(store.Peek(42));
    EXPECT_EQ(store.Peek(42)->FetchedAt, t);
    EXPECT_EQ(provider.forecastCalls, 4);
}

// A forecast record read back from the cache folder: what was written comes back, and a
// record whose weather code is no whole number the provider could send counts as damaged.
TEST(ForecastRecords, AWeatherCodeOutOfItsRangeMakesTheRecordDamaged) {
    feeds::HourlyForecast forecast;
    forecast.Town = {42, "Town", "", "", 10, 20, "Europe/Paris"};
    forecast.Provider = "test";
    forecast.FetchedAt = 1'800'000'000;
    forecast.Hours.push_back({forecast.FetchedAt, 1.0, {}, {}, {}, {}, {}, {}, {}, {}, 3});
    const std::string record = feeds::WriteForecastRecord(forecast);
    const auto back = feeds::ReadForecastRecord(record, 42);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Hours.size(), 1u);
    EXPECT_EQ(back->Hours[0].WeatherCode, 3);

    // The code is the last value of the hour's row: "..., 3]".
    const std::size_t at = record.rfind("3]");
    ASSERT_NE(at, std::string::npos);
    for (const char* code : {"3.3e55", "-1", "2.5", "1001", "\"3\""}) {
        std::string damaged = record;
        damaged.replace(at, 1, code);
        EXPECT_FALSE(feeds::ReadForecastRecord(damaged, 42)) << code;
    }
}

} // namespace
} // namespace nimbora::test
