// A forecast that was asked is fetched again in the background before it goes stale, so the
// next request finds it fresh without waiting; one that nobody asks again is left alone.

#include "feeds/directory/RefreshAhead.h"
#include "feeds/directory/ForecastStore.h"
#include "tests/support/TempFolder.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace nimbora::test {
namespace {

using feeds::ProviderAnswer;
using feeds::TownInfo;

std::int64_t WallSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Answers every forecast with the moment it was asked; called from the store's thread too.
class TimedProvider : public feeds::WeatherProvider {
public:
    ProviderAnswer<TownInfo> ResolveTown(std::int64_t, const std::string&) override {
        return base::Fail(feeds::ProviderStatus::Unknown, "none");
    }
    ProviderAnswer<feeds::HourlyForecast> Forecast(const TownInfo& town) override {
        feeds::HourlyForecast forecast;
        forecast.Town = town;
        forecast.FetchedAt = WallSeconds();
        feeds::HourlySample hour;
        hour.Time = forecast.FetchedAt / 3600 * 3600;
        hour.Temperature = 1.0;
        forecast.Hours.push_back(hour);
        std::lock_guard lock(mutex);
        calls.push_back(forecast.FetchedAt);
        return forecast;
    }
    ProviderAnswer<std::vector<TownInfo>> Search(const std::string&, const std::string&,
                                                 int) override {
        return std::vector<TownInfo>{};
    }
    std::vector<std::int64_t> Calls() {
        std::lock_guard lock(mutex);
        return calls;
    }
    std::mutex mutex;
    std::vector<std::int64_t> calls;
};

TEST(RefreshAhead, AnAskedForecastIsFetchedAgainBeforeItGoesStaleAndOnlyOnce) {
    TempFolder temp;
    const feeds::CacheFolder cache(temp.File("cache"));
    TimedProvider provider;
    const TownInfo town{42, "Town", "", "", 10, 20, "Europe/Paris"};
    constexpr std::int64_t kFresh = 3;
    feeds::ForecastStore store(provider, cache, std::chrono::seconds(kFresh), {}, true);
    ASSERT_TRUE(store.Get(town, WallSeconds()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (provider.Calls().size() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::vector<std::int64_t> calls = provider.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_LT(calls[1] - calls[0], kFresh); // while the first was still fresh
    // The provider has answered; the store keeps the answer a moment later.
    const auto kept = [&] {
        const feeds::SharedForecast held = store.Peek(town.Id);
        return held && held->FetchedAt == calls[1];
    };
    while (!kept() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The request after it finds the new forecast without a call.
    EXPECT_EQ(store.Get(town, WallSeconds()).Value()->FetchedAt, calls[1]);
    EXPECT_EQ(provider.Calls().size(), 2u);
    // That request planned the next refresh; nobody asks afterwards, so none follows it.
    const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (provider.Calls().size() < 3 && std::chrono::steady_clock::now() < later) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(provider.Calls().size(), 3u);
    std::this_thread::sleep_for(std::chrono::seconds(kFresh + 1));
    EXPECT_EQ(provider.Calls().size(), 3u);
}

// A provider whose forecast expires as it comes (an Expires in the past) is called once per
// request, not once more at once in the background. Plans run in the order of their moments,
// so the expired town's refresh, had it one, would come before the due town's.
TEST(RefreshAhead, AForecastExpiredAsItCameGetsNoRefresh) {
    std::mutex mutex;
    std::vector<std::int64_t> refreshed;
    feeds::RefreshAhead ahead([&](const TownInfo& town, std::int64_t) {
        std::lock_guard lock(mutex);
        refreshed.push_back(town.Id);
    });
    const std::int64_t now = WallSeconds();
    const TownInfo expired{1, "Expired", "", "", 10, 20, "Europe/Paris"};
    const TownInfo due{2, "Due", "", "", 10, 20, "Europe/Paris"};
    ahead.Plan(expired, now, now + 6, 6, now - 1);
    ahead.Plan(due, now - 10, now + 6, 6, now); // fetched earlier, expiring now
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto count = [&] {
        std::lock_guard lock(mutex);
        return refreshed.size();
    };
    while (count() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::lock_guard lock(mutex);
    EXPECT_EQ(refreshed, std::vector<std::int64_t>{2});
}

} // namespace
} // namespace nimbora::test
