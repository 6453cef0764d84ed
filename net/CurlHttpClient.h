#pragma once
// The HTTP-client operations on the shared bounded GET (base/http/BoundedGet.h, libcurl).
// Send performs the whole transfer into memory; the body's reads then serve from there.

#include "net/DownloadCancel.h"
#include "net/FeedSize.h"
#include "net/HttpClient.h"

#include <cstdint>

namespace nimbora {

struct TTransferLimits {
    long ConnectTimeoutMs = 60000;
    // A transfer slower than LowSpeedBytes per second for LowSpeedTimeS seconds fails: with
    // one byte, one that delivers nothing for about half a minute.
    long LowSpeedBytes = 1;
    long LowSpeedTimeS = 30;
    // The whole download, redirects included, ends within this time: a server that drips
    // a byte now and then passes the speed limit but not this one.
    long TotalTimeoutMs = 60000;
    // A larger declared or delivered body fails the send, and the transfer stops as soon as
    // it passes the bound: what a server sends costs no more memory than this.
    std::int64_t MaxBodyBytes = static_cast<std::int64_t>(kMaxFeedBytes);
    long MaxRedirects = 10;
};

// The limits that newly made clients take; tests shorten them.
TTransferLimits DefaultTransferLimits();
void SetDefaultTransferLimits(const TTransferLimits& limits);

// Handles of one client may be used on one thread at a time; separate clients share nothing
// but a cancel switch (net/DownloadCancel.h) when they are given the same one.
class CurlHttpClient final : public IHttpClient {
public:
    // With the default limits; `cancel`, when given, stops the client's transfers.
    explicit CurlHttpClient(TDownloadCancel* cancel = nullptr);
    explicit CurlHttpClient(const TTransferLimits& limits, TDownloadCancel* cancel = nullptr)
        : limits_(limits), cancel_(cancel) {}

    THttpHandle OpenInternet(const std::string& agent, bool useProxy, const std::string& proxy,
                             const std::string& bypass) override;
    THttpHandle Connect(THttpHandle internet, const std::string& server, int port,
                        const std::string& userName, const std::string& password) override;
    THttpHandle OpenRequest(THttpHandle connection, const std::string& verb,
                            const std::string& path) override;
    bool SetProxyCredentials(THttpHandle request, const std::string& userName,
                             const std::string& password) override;
    bool AddHeader(THttpHandle request, std::string_view line) override;
    bool Send(THttpHandle request) override;
    std::int64_t BodySize(THttpHandle request) override;
    std::int64_t Seek(THttpHandle request, std::int64_t offset) override;
    bool Read(THttpHandle request, char* buffer, std::uint32_t count,
              std::uint32_t& delivered) override;
    void Close(THttpHandle handle) override;

    // The HTTP status of the final answer to the last request this client sent; 0 when no
    // answer came.
    long LastStatus() const { return lastStatus_; }

private:
    TTransferLimits limits_;
    TDownloadCancel* cancel_ = nullptr;
    long lastStatus_ = 0;
};

} // namespace nimbora
