#include "net/LoadForecastXML.h"

#include "net/CacheFile.h"
#include "net/CacheFileName.h"
#include "net/CurlHttpClient.h"
#include "net/DownloadParams.h"
#include "net/DownloadToStream.h"
#include "net/FeedURL.h"
#include "net/MemoryStream.h"

#include <exception>

namespace nimbora {
namespace {

bool IsFeed(const std::string& body) {
    return body.size() >= 5 && body.compare(0, 5, "<?xml") == 0;
}

} // namespace

TForecastText LoadForecastXML(std::int32_t townId) {
    TMemoryStream stream;
    try {
        TDownloadParams params = DownloadParams;
        params.URL = FeedURL(townId);
        CurlHttpClient http;
        const bool ok = DownloadToStream(params, stream, http);
        // Only a successful answer may replace the last good feed: error pages of servers
        // and proxies often are XHTML and begin with "<?xml" too.
        const long status = http.LastStatus();
        const std::string path = CacheFileName(townId);
        if (ok && status >= 200 && status < 300 && IsFeed(stream.Bytes())) {
            WriteCacheFile(path, stream.Bytes());
        }
        stream.Clear();
        TCacheFileContent file = ReadCacheFile(path);
        TForecastText result;
        result.Loaded = LoadTimeFromFileTime(file.ModifiedTime);
        result.Text = std::move(file.Bytes);
        return result;
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace nimbora
