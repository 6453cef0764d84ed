#include "net/CurlHttpClient.h"

#include "base/http/BoundedGet.h"
#include "net/DownloadCancel.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nimbora {
namespace {

std::mutex limitsMutex;
TTransferLimits defaultLimits;

enum class Kind { Internet, Connection, Request };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    Kind kind;
};

struct Internet : Object {
    Internet() : Object(Kind::Internet) {}
    bool useProxy = false;
    std::string proxy;
    std::string bypass; // in libcurl's comma-separated form
};

struct Connection : Object {
    Connection() : Object(Kind::Connection) {}
    const Internet* internet = nullptr;
    std::string server;
    int port = 80;
    std::string userName;
    std::string password;
};

struct Request : Object {
    Request() : Object(Kind::Request) {}

    const Connection* connection = nullptr;
    std::vector<std::string> headers;
    std::string url;
    std::string proxyUserName, proxyPassword;

    bool sent = false;
    bool broken = false; // the transfer broke off: the body ends where the bytes end
    std::int64_t declaredSize = -1;
    std::string body;
    std::size_t position = 0;
};

template <typename T>
T* As(THttpHandle handle, Kind kind) {
    auto* object = static_cast<Object*>(handle);
    return object != nullptr && object->kind == kind ? static_cast<T*>(object) : nullptr;
}

// Users write bypass lists with ";" or white space between the hosts, libcurl with ",".
std::string CurlBypassList(const std::string& bypass) {
    std::string list = bypass;
    std::replace_if(
        list.begin(), list.end(), [](char c) { return c == ';' || c == ' ' || c == '\t'; }, ',');
    return list;
}

} // namespace

TTransferLimits DefaultTransferLimits() {
    std::lock_guard lock(limitsMutex);
    return defaultLimits;
}

void SetDefaultTransferLimits(const TTransferLimits& limits) {
    std::lock_guard lock(limitsMutex);
    defaultLimits = limits;
}

CurlHttpClient::CurlHttpClient(TDownloadCancel* cancel)
    : limits_(DefaultTransferLimits()), cancel_(cancel) {}

THttpHandle CurlHttpClient::OpenInternet(const std::string& /*agent*/, bool useProxy,
                                         const std::string& proxy, const std::string& bypass) {
    // The agent name has no place in the request: the caller's User-Agent line is the one.
    auto internet = std::make_unique<Internet>();
    internet->useProxy = useProxy;
    internet->proxy = proxy;
    internet->bypass = CurlBypassList(bypass);
    return internet.release();
}

THttpHandle CurlHttpClient::Connect(THttpHandle internetHandle, const std::string& server, int port,
                                    const std::string& userName, const std::string& password) {
    const Internet* internet = As<Internet>(internetHandle, Kind::Internet);
    if (internet == nullptr) {
        return nullptr;
    }
    auto connection = std::make_unique<Connection>();
    connection->internet = internet;
    connection->server = server;
    connection->port = port;
    connection->userName = userName;
    connection->password = password;
    return connection.release();
}

THttpHandle CurlHttpClient::OpenRequest(THttpHandle connectionHandle, const std::string& verb,
                                        const std::string& path) {
    const Connection* connection = As<Connection>(connectionHandle, Kind::Connection);
    if (connection == nullptr || verb != "GET") {
        return nullptr;
    }
    auto request = std::make_unique<Request>();
    request->connection = connection;
    // The port is always the connection's: one written into the server name makes the
    // address invalid rather than choosing another port.
    request->url =
        "http://" + connection->server + ":" + std::to_string(connection->port) + "/" + path;
    return request.release();
}

bool CurlHttpClient::SetProxyCredentials(THttpHandle handle, const std::string& userName,
                                         const std::string& password) {
    Request* request = As<Request>(handle, Kind::Request);
    if (request == nullptr) {
        return false;
    }
    // No login set: a proxy's challenge is answered with nothing rather than an empty login.
    request->proxyUserName = userName;
    request->proxyPassword = password;
    return true;
}

bool CurlHttpClient::AddHeader(THttpHandle handle, std::string_view line) {
    Request* request = As<Request>(handle, Kind::Request);
    if (request == nullptr) {
        return false;
    }
    // libcurl ends every header line with CR LF itself.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    if (line.empty() || line.find_first_of("\r\n") != std::string_view::npos) {
        return false;
    }
    request->headers.emplace_back(line);
    return true;
}

bool CurlHttpClient::Send(THttpHandle handle) {
    Request* request = As<Request>(handle, Kind::Request);
    lastStatus_ = 0;
    if (request == nullptr || request->sent || (cancel_ != nullptr && cancel_->Cancelled())) {
        return false;
    }
    const Connection& connection = *request->connection;
    const Internet& internet = *connection.internet;

    base::GetRequest get;
    get.Url = request->url;
    get.Headers = request->headers;
    get.PathAsIs = true; // the path goes out as computed
    get.Http11 = true;
    // Without a proxy address libcurl reads http_proxy and no_proxy of the environment.
    if (internet.useProxy) {
        get.Proxy = base::GetProxy{internet.proxy, internet.bypass, request->proxyUserName,
                                   request->proxyPassword};
    }
    get.UserName = connection.userName;
    get.Password = connection.password;
    base::GetLimits limits;
    limits.Connect = std::chrono::milliseconds(limits_.ConnectTimeoutMs);
    limits.LowSpeedBytes = limits_.LowSpeedBytes;
    limits.LowSpeedSeconds = limits_.LowSpeedTimeS;
    limits.Total = std::chrono::milliseconds(limits_.TotalTimeoutMs);
    limits.MaxBody = limits_.MaxBodyBytes;
    limits.MaxRedirects = limits_.MaxRedirects;
    base::GetStop stop;
    if (cancel_ != nullptr) {
        stop.Stopped = [cancel = cancel_] { return cancel->Cancelled(); };
        stop.Watch = [cancel = cancel_](std::function<void()> wake) -> std::shared_ptr<void> {
            return std::make_shared<TCancelWaker>(cancel, std::move(wake));
        };
    }

    base::GetAnswer answer = base::BoundedGet(get, limits, cancel_ != nullptr ? &stop : nullptr);
    lastStatus_ = answer.Status;

    // A proxy that still demands credentials refused the request. A body over the limit is
    // dropped at once rather than held until the reads fail; so is one that a stop ended.
    using Outcome = base::GetAnswer::Outcome;
    const bool answered = answer.Result == Outcome::Ok || !answer.Body.empty();
    if (!answered || answer.Status == 407 || answer.Result == Outcome::TooLarge ||
        answer.Result == Outcome::Stopped) {
        return false;
    }
    request->body = std::move(answer.Body);
    request->sent = true;
    request->broken = answer.Result != Outcome::Ok;
    request->declaredSize = answer.DeclaredSize;
    return true;
}

std::int64_t CurlHttpClient::BodySize(THttpHandle handle) {
    const Request* request = As<Request>(handle, Kind::Request);
    return request != nullptr && request->sent ? request->declaredSize : -1;
}

std::int64_t CurlHttpClient::Seek(THttpHandle handle, std::int64_t offset) {
    Request* request = As<Request>(handle, Kind::Request);
    // Without a declared size only the start is a known position.
    const std::int64_t end =
        request != nullptr && request->declaredSize >= 0 ? request->declaredSize : 0;
    if (request == nullptr || !request->sent || offset < 0 || offset > end) {
        return -1;
    }
    request->position = static_cast<std::size_t>(offset);
    return offset;
}

bool CurlHttpClient::Read(THttpHandle handle, char* buffer, std::uint32_t count,
                          std::uint32_t& delivered) {
    delivered = 0;
    Request* request = As<Request>(handle, Kind::Request);
    if (request == nullptr || !request->sent) {
        return false;
    }
    const std::size_t available =
        request->position < request->body.size() ? request->body.size() - request->position : 0;
    const std::size_t n = std::min<std::size_t>(count, available);
    // A body that broke off has no end: a read that reaches beyond its bytes fails, so that
    // a truncated body never passes for a whole one.
    if (request->broken && n < count) {
        return false;
    }
    if (n > 0) {
        std::memcpy(buffer, request->body.data() + request->position, n);
    }
    request->position += n;
    delivered = static_cast<std::uint32_t>(n);
    return true;
}

void CurlHttpClient::Close(THttpHandle handle) {
    auto* object = static_cast<Object*>(handle);
    if (object == nullptr) {
        return;
    }
    switch (object->kind) {
    case Kind::Internet:
        delete static_cast<Internet*>(object);
        break;
    case Kind::Connection:
        delete static_cast<Connection*>(object);
        break;
    case Kind::Request:
        delete static_cast<Request*>(object);
        break;
    }
}

} // namespace nimbora
