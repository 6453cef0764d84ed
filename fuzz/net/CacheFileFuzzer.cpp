// The cache file reader on files of any content, as another program or a broken disk may
// leave them: a read gives the file's bytes exactly when it is within the feed bound and
// fails otherwise; a refresh that gets no new feed gives the same bytes; what is written is
// read back unchanged.

#include "forecast/ParseForecasts.h"
#include "net/CacheFile.h"
#include "net/CacheFileName.h"
#include "net/DownloadCancel.h"
#include "net/FeedSize.h"
#include "net/LoadForecastXML.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr std::int32_t kTown = 4321;
std::string cachePath;
nimbora::TDownloadCancel* offline = nullptr;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "cache fuzzer: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/nimbora-cache-fuzz-XXXXXX";
    Check(mkdtemp(pattern) != nullptr, "no temporary folder");
    ::setenv("temp", pattern, 1);
    cachePath = nimbora::CacheFileName(kTown);
    // No network: every refresh fails at its start and falls back on the cache.
    offline = new nimbora::TDownloadCancel;
    offline->Cancel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nimbora;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(cachePath, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const bool fits = bytes.size() <= kMaxFeedBytes;
    try {
        const TCacheFileContent content = ReadCacheFile(cachePath);
        Check(fits, "a file past the bound was read");
        Check(content.Bytes == bytes, "the bytes read are not the file's");
    } catch (const CacheFileError&) {
        Check(!fits, "a file within the bound could not be read");
    }

    const TForecastText refreshed = LoadForecastXML(kTown, TDownloadParams{}, offline);
    Check(refreshed.Text == (fits ? bytes : std::string()), "a refresh changed the cached feed");
    TForecasts forecasts;
    ParseForecasts(refreshed.Text, refreshed.Loaded, forecasts);

    if (fits) {
        WriteCacheFile(cachePath, bytes);
        Check(ReadCacheFile(cachePath).Bytes == bytes, "a written file reads back otherwise");
    }
    ::unlink(cachePath.c_str());
    return 0;
}
