// Drawing a detail page from the held forecast is what a page view costs the service: each
// kind for the test fixture's town (eight days of hours). Prints the page's size too.

#include "feeds/pages/DetailPage.h"
#include "tests/feeds/pages/PageFixture.h"

#include <benchmark/benchmark.h>

namespace {

using namespace nimbora;

void RenderPage(benchmark::State& state) {
    const auto kind = feeds::kAllDetailKinds[state.range(0)];
    const auto forecast = test::MoscowFixture();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto page = feeds::RenderDetailPage(
            {kind, feeds::PageLanguage::Russian, test::kTownId}, &forecast, true, test::kNow);
        bytes = page.Body.size();
        benchmark::DoNotOptimize(page.Body.data());
    }
    state.counters["page_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(RenderPage)->DenseRange(0, 4)->ArgName("kind");

} // namespace

BENCHMARK_MAIN();
