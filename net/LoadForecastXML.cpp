#include "net/LoadForecastXML.h"

#include "net/CacheFile.h"
#include "net/CacheFileName.h"
#include "net/CacheFolder.h"
#include "net/CompleteFeed.h"
#include "net/CurlHttpClient.h"
#include "net/DownloadToStream.h"
#include "net/FeedURL.h"
#include "net/MemoryStream.h"
#include "net/ServiceOwner.h"

#include <ctime>
#include <exception>

namespace nimbora {

TForecastText LoadForecastXML(std::int32_t townId, const TDownloadParams& downloadParams,
                              TDownloadCancel* cancel) {
    TMemoryStream stream;
    try {
        TDownloadParams params = downloadParams;
        params.URL = FeedURL(townId);
        CurlHttpClient http(cancel);
        const std::string refusal = ForeignServiceReason(params.ProxyAddress);
        const bool ok = refusal.empty() && DownloadToStream(params, stream, http);
        // Only a successful answer may replace the last good feed: error pages of servers
        // and proxies often are XHTML and begin with "<?xml" too.
        const long status = http.LastStatus();
        const bool fresh = ok && status >= 200 && status < 300 && IsCompleteFeed(stream.Bytes());
        const std::time_t fetched = std::time(nullptr);
        const TCacheFolder folder = CacheFolder();
        const std::string path = CacheFileName(folder.Path, townId);
        const auto fromCache = [&path] {
            TCacheFileContent file = ReadCacheFile(path);
            TForecastText result;
            result.Loaded = LoadTimeFromFileTime(file.ModifiedTime);
            result.Text = std::move(file.Bytes);
            return result;
        };
        if (fresh) {
            try {
                PrepareCacheFolder(folder);
                WriteCacheFile(path, stream.Bytes());
                return fromCache();
            } catch (const CacheFileError& e) {
                // The feed in hand is newer than anything the cache holds.
                TForecastText result;
                result.Text = stream.Bytes();
                result.Loaded = LoadTimeFromFileTime(fetched);
                result.CacheProblem = e.what();
                return result;
            }
        }
        stream.Clear();
        PrepareCacheFolder(folder);
        TForecastText kept = fromCache();
        kept.ServiceProblem = refusal;
        return kept;
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace nimbora
