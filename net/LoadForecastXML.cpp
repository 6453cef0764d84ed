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
        // Why there is no new feed, for the window to say.
        const auto withAnswer = [&](TForecastText result) {
            result.Fresh = fresh;
            result.Status = ok ? status : 0;
            if (!fresh && ok) {
                result.ErrorText = stream.Bytes().substr(0, kErrorTextMax);
            }
            return result;
        };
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
                return withAnswer(fromCache());
            } catch (const CacheFileError& e) {
                // The feed in hand is newer than anything the cache holds.
                TForecastText result;
                result.Text = stream.Bytes();
                result.Loaded = LoadTimeFromFileTime(fetched);
                result.CacheProblem = e.what();
                return withAnswer(std::move(result));
            }
        }
        TForecastText failed = withAnswer({});
        stream.Clear();
        failed.ServiceProblem = refusal;
        try {
            PrepareCacheFolder(folder);
            TForecastText kept = fromCache();
            kept.Status = failed.Status;
            kept.ErrorText = std::move(failed.ErrorText);
            kept.ServiceProblem = std::move(failed.ServiceProblem);
            return kept;
        } catch (const std::exception&) {
            return failed; // no feed kept either: the window says why none came
        }
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace nimbora
