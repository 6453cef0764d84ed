// Building a town's feed from the held forecast is what a feed request costs the service:
// eight days of hours, for zones with and without daylight-saving time.

#include "feeds/feedxml/FeedXml.h"

#include <benchmark/benchmark.h>

namespace {

using namespace nimbora;

constexpr std::int64_t kNow = 1797670800; // 2026-12-19 09:00 UTC

feeds::HourlyForecast EightDays(const char* zone) {
    feeds::HourlyForecast forecast;
    forecast.Town.TimeZone = zone;
    for (int i = 0; i < 8 * 24; ++i) {
        feeds::HourlySample hour;
        hour.Time = kNow - 6 * 3600 + 3600LL * i;
        hour.Temperature = i % 10;
        hour.PressureHpa = 1000;
        hour.WindSpeed = 3;
        hour.WindDirection = 90;
        hour.Humidity = 50;
        hour.CloudCover = 40;
        hour.WeatherCode = 3;
        forecast.Hours.push_back(hour);
    }
    return forecast;
}

void BuildFeedOfZone(benchmark::State& state) {
    const char* zones[] = {"Europe/Berlin", "Asia/Kathmandu"};
    const char* zone = zones[state.range(0)];
    state.SetLabel(zone);
    const auto forecast = EightDays(zone);
    for (auto _ : state) {
        const auto feed = feeds::BuildFeed(forecast, "Town", feeds::FeedLanguage::English, kNow);
        if (!feed) {
            state.SkipWithError(feed.Error().c_str());
            break;
        }
        benchmark::DoNotOptimize(feed.Value().data());
    }
}
BENCHMARK(BuildFeedOfZone)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
