// A whole feed load (download, atomic replace of the cache file, read back) against the
// loopback feed server, next to a bare libcurl GET of the same address into memory, with
// the download alone and the cache file alone beside them. Prints how they compare.
//
// The cache file's share depends on the file system of the temporary folder (TMPDIR): on
// ext4 a rename over an existing file starts writing the new one out at once, which costs
// far more than on tmpfs.

#include "net/CacheFile.h"
#include "net/CacheFileName.h"
#include "net/CacheFolder.h"
#include "net/CurlHttpClient.h"
#include "net/DownloadParams.h"
#include "net/DownloadToStream.h"
#include "net/LoadForecastXML.h"
#include "tests/support/FeedServer.h"
#include "tests/support/Files.h"
#include "tests/support/LoopbackOnly.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <curl/curl.h>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace nimbora {
namespace {

constexpr std::int32_t kTown = 12345;
const std::string kUrl = "http://feed.nimbora.example/xml/12345_1.xml";

std::string SampleFeed() {
    return test::ReadFile(NIMBORA_SAMPLE_FEED);
}

struct Setup {
    std::string Feed = SampleFeed();
    test::FeedServer Server;
    test::TempFolder Temp;
    TDownloadParams Params; // through the server as proxy, as the module would download
};
Setup* setup = nullptr;

void BM_LoadForecastXML(benchmark::State& state) {
    for (auto _ : state) {
        const TForecastText result = LoadForecastXML(kTown, setup->Params);
        if (result.Text.size() != setup->Feed.size()) {
            state.SkipWithError("the feed did not come back whole");
            break;
        }
        setup->Server.ClearRequests();
    }
}
BENCHMARK(BM_LoadForecastXML)->UseRealTime();

void BM_DownloadToStream(benchmark::State& state) {
    TDownloadParams params = setup->Params;
    params.URL = kUrl;
    for (auto _ : state) {
        TMemoryStream stream;
        if (!DownloadToStream(params, stream) || stream.Size() != setup->Feed.size()) {
            state.SkipWithError("the download failed");
            break;
        }
        setup->Server.ClearRequests();
    }
}
BENCHMARK(BM_DownloadToStream)->UseRealTime();

void BM_CacheFileReplace(benchmark::State& state) {
    const std::string path = CacheFileName(kTown + 1);
    for (auto _ : state) {
        WriteCacheFile(path, setup->Feed);
        benchmark::DoNotOptimize(ReadCacheFile(path));
    }
}
BENCHMARK(BM_CacheFileReplace)->UseRealTime();

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// What any program would do for one GET into memory: a fresh handle, the same proxy.
void BM_BareCurlGet(benchmark::State& state) {
    const std::string proxy = setup->Server.Address();
    for (auto _ : state) {
        std::string body;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, kUrl.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        const CURLcode result = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        if (result != CURLE_OK || body.size() != setup->Feed.size()) {
            state.SkipWithError("the bare GET failed");
            break;
        }
        setup->Server.ClearRequests();
    }
}
BENCHMARK(BM_BareCurlGet)->UseRealTime();

// Keeps the time per iteration of each benchmark while the console shows the runs.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred) {
                Times[run.benchmark_name()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Times;
};

} // namespace
} // namespace nimbora

int main(int argc, char** argv) {
    using namespace nimbora;
    test::ClearProxyEnvironment();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    auto owned = std::make_unique<Setup>();
    setup = owned.get();
    if (setup->Feed.empty()) {
        std::fprintf(stderr, "bench_net: cannot read %s\n", NIMBORA_SAMPLE_FEED);
        return 1;
    }
    setup->Server.Serve(test::FeedAnswer::Ok(setup->Feed));
    setup->Params.ProxyAddress = setup->Server.Address();

    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto time = [&](const char* name) {
        const auto it = reporter.Times.find(std::string(name) + "/real_time");
        return it != reporter.Times.end() ? it->second : 0.0;
    };
    const double bare = time("BM_BareCurlGet");
    if (bare > 0 && time("BM_LoadForecastXML") > 0) {
        const double ratio = time("BM_LoadForecastXML") / bare;
        std::printf(
            "LoadForecastXML / bare libcurl GET time ratio: %.3f (target at most 1.5: %s)\n", ratio,
            ratio <= 1.5 ? "met" : "missed");
    }
    if (bare > 0 && time("BM_DownloadToStream") > 0) {
        std::printf("DownloadToStream / bare libcurl GET time ratio: %.3f\n",
                    time("BM_DownloadToStream") / bare);
    }
    if (time("BM_CacheFileReplace") > 0) {
        std::printf("cache file replaced and read back in %.0f us, in %s\n",
                    time("BM_CacheFileReplace") * 1e6, CacheFolder().Path.c_str());
    }
    return 0;
}
