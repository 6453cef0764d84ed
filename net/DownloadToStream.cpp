#include "net/DownloadToStream.h"

#include "lang/AcceptLanguage.h"
#include "net/CurlHttpClient.h"
#include "net/FeedSize.h"
#include "net/ServerName.h"

#include <cstring>
#include <memory>
#include <string>

namespace nimbora {
namespace {

constexpr std::string_view kAcceptLine = "Accept: */*\r\n";
constexpr std::string_view kProxyConnectionLine = "Proxy-Connection: Keep-Alive\r\n";
constexpr std::string_view kUserAgentLine =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727)\r\n";

constexpr int kHttpPort = 80;
constexpr std::uint32_t kPieceSize = 1024;
constexpr std::size_t kScratchSize = 8192;
constexpr auto kMaxBodyBytes = static_cast<std::int64_t>(kMaxFeedBytes);

// Closes the handle it holds when it goes out of scope; guards declared in opening order
// close in the reverse order on every path.
class HandleGuard {
public:
    HandleGuard(IHttpClient& http, THttpHandle handle) : http_(http), handle_(handle) {}
    ~HandleGuard() {
        if (handle_ != nullptr) {
            http_.Close(handle_);
        }
    }
    HandleGuard(const HandleGuard&) = delete;
    HandleGuard& operator=(const HandleGuard&) = delete;

    THttpHandle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    IHttpClient& http_;
    THttpHandle handle_;
};

// The URL without everything up to and including the first occurrence of the server name
// and the one character behind it.
std::string PathAfterServer(const std::string& url, const std::string& server) {
    const std::size_t found = url.find(server);
    const std::size_t removed = (found == std::string::npos ? 0 : found + 1) + server.size();
    return removed >= url.size() ? std::string() : url.substr(removed);
}

} // namespace

bool DownloadToStream(TDownloadParams params, TMemoryStream& stream, IHttpClient& http) {
    bool result = false;
    const std::string server = GetServerName(params.URL);
    const std::string path = PathAfterServer(params.URL, server);

    const bool useProxy = !params.ProxyAddress.empty();
    HandleGuard internet(http,
                         http.OpenInternet("", useProxy, params.ProxyAddress, params.ProxyBypass));
    if (!internet) {
        return false;
    }
    HandleGuard connection(
        http, http.Connect(internet.Get(), server, kHttpPort, params.UserName, params.Password));
    if (!connection) {
        return false;
    }
    HandleGuard request(http, http.OpenRequest(connection.Get(), "GET", path));
    if (!request) {
        return false;
    }
    if (useProxy) {
        http.SetProxyCredentials(request.Get(), params.ProxyUserName, params.ProxyPassword);
    }
    http.AddHeader(request.Get(), kAcceptLine);
    http.AddHeader(request.Get(), kProxyConnectionLine);
    http.AddHeader(request.Get(), AcceptLanguageLine);
    http.AddHeader(request.Get(), kUserAgentLine);
    if (!http.Send(request.Get())) {
        return false;
    }

    std::int64_t size = http.BodySize(request.Get());
    if (size < 0) {
        size = 0;
    }
    if (size > kMaxBodyBytes) {
        return false; // not read at all: no feed is that long
    }
    std::int64_t start = http.Seek(request.Get(), params.StartOffset);
    if (start < 0) {
        start = 0;
    }
    if (params.ByteCount == 0) {
        params.ByteCount = static_cast<std::uint32_t>(size);
    }
    if (size < static_cast<std::int64_t>(params.ByteCount) + start) {
        params.ByteCount = static_cast<std::uint32_t>(size - start);
    }

    if (params.ByteCount > 0) {
        // Left uninitialised: a lying length must not cost more than address space.
        std::unique_ptr<char[]> buffer(new char[params.ByteCount]);
        std::uint32_t delivered = 0;
        if (!http.Read(request.Get(), buffer.get(), params.ByteCount, delivered)) {
            return false;
        }
        stream.Write(std::string_view(buffer.get(), delivered));
    } else {
        std::unique_ptr<char[]> scratch(new char[kScratchSize]);
        std::string data;
        for (;;) {
            std::uint32_t delivered = 0;
            if (!http.Read(request.Get(), scratch.get(), kPieceSize, delivered)) {
                // The pieces read so far are dropped: a body that broke off is no download.
                return false;
            }
            if (delivered == 0) {
                break;
            }
            const std::size_t total = data.size();
            if (total + delivered > kMaxFeedBytes) {
                return false; // an endless answer ends here
            }
            data.resize(total + delivered);
            std::memcpy(data.data() + total, scratch.get(), delivered);
        }
        stream.Write(data);
    }
    result = true;
    return result;
}

bool DownloadToStream(TDownloadParams params, TMemoryStream& stream) {
    CurlHttpClient http;
    return DownloadToStream(std::move(params), stream, http);
}

} // namespace nimbora
