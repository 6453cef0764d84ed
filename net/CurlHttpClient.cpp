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

enum class HandleKind { Internet, Connection, Request };

struct Object {
    explicit Object(HandleKind k) : Kind(k) {}
    HandleKind Kind;
};

struct Internet : Object {
    Internet() : Object(HandleKind::Internet) {}
    bool UseProxy = false;
    std::string Proxy;
    std::string Bypass; // in libcurl's comma-separated form
};

struct Connection : Object {
    Connection() : Object(HandleKind::Connection) {}
    const Internet* Parent = nullptr;
    std::string Server;
    int Port = 80;
    std::string UserName;
    std::string Password;
};

struct Request : Object {
    Request() : Object(HandleKind::Request) {}

    const Connection* Parent = nullptr;
    std::vector<std::string> Headers;
    std::string Url;
    std::string ProxyUserName, ProxyPassword;

    bool Sent = false;
    bool Broken = false; // the transfer broke off: the body ends where the bytes end
    std::int64_t DeclaredSize = -1;
    std::string Body;
    std::size_t Position = 0;
};

template <typename T>
T* As(THttpHandle handle, HandleKind kind) {
    auto* object = static_cast<Object*>(handle);
    return object != nullptr && object->Kind == kind ? static_cast<T*>(object) : nullptr;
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
    internet->UseProxy = useProxy;
    internet->Proxy = proxy;
    internet->Bypass = CurlBypassList(bypass);
    return internet.release();
}

THttpHandle CurlHttpClient::Connect(THttpHandle internetHandle, const std::string& server, int port,
                                    const std::string& userName, const std::string& password) {
    const Internet* internet = As<Internet>(internetHandle, HandleKind::Internet);
    if (internet == nullptr) {
        return nullptr;
    }
    auto connection = std::make_unique<Connection>();
    connection->Parent = internet;
    connection->Server = server;
    connection->Port = port;
    connection->UserName = userName;
    connection->Password = password;
    return connection.release();
}

THttpHandle CurlHttpClient::OpenRequest(THttpHandle connectionHandle, const std::string& verb,
                                        const std::string& path) {
    const Connection* connection = As<Connection>(connectionHandle, HandleKind::Connection);
    if (connection == nullptr || verb != "GET") {
        return nullptr;
    }
    auto request = std::make_unique<Request>();
    request->Parent = connection;
    // The port is always the connection's: one written into the server name makes the
    // address invalid rather than choosing another port.
    request->Url =
        "http://" + connection->Server + ":" + std::to_string(connection->Port) + "/" + path;
    return request.release();
}

bool CurlHttpClient::SetProxyCredentials(THttpHandle handle, const std::string& userName,
                                         const std::string& password) {
    Request* request = As<Request>(handle, HandleKind::Request);
    if (request == nullptr) {
        return false;
    }
    // No login set: a proxy's challenge is answered with nothing rather than an empty login.
    request->ProxyUserName = userName;
    request->ProxyPassword = password;
    return true;
}

bool CurlHttpClient::AddHeader(THttpHandle handle, std::string_view line) {
    Request* request = As<Request>(handle, HandleKind::Request);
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
    request->Headers.emplace_back(line);
    return true;
}

bool CurlHttpClient::Send(THttpHandle handle) {
    Request* request = As<Request>(handle, HandleKind::Request);
    lastStatus_ = 0;
    if (request == nullptr || request->Sent || (cancel_ != nullptr && cancel_->Cancelled())) {
        return false;
    }
    const Connection& connection = *request->Parent;
    const Internet& internet = *connection.Parent;

    base::GetRequest get;
    get.Url = request->Url;
    get.Headers = request->Headers;
    get.PathAsIs = true; // the path goes out as computed
    get.Http11 = true;
    // Without a proxy address libcurl reads http_proxy and no_proxy of the environment.
    if (internet.UseProxy) {
        get.Proxy = base::GetProxy{internet.Proxy, internet.Bypass, request->ProxyUserName,
                                   request->ProxyPassword};
    }
    get.UserName = connection.UserName;
    get.Password = connection.Password;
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

    base::GetResult got = base::BoundedGet(get, limits, cancel_ != nullptr ? &stop : nullptr);
    // A transfer that broke off still counts with what came of it.
    const bool whole = got.Ok();
    // A body over the limit is dropped at once rather than held until the reads fail; so is
    // one that a stop ended.
    const bool dropped = !whole && (got.Kind().Why == base::GetFailure::TooLarge ||
                                    got.Kind().Why == base::GetFailure::Stopped);
    base::GetAnswer answer = whole ? std::move(got).Value() : std::move(got).Failed().Kind.Partial;
    lastStatus_ = answer.Status;

    // A proxy that still demands credentials refused the request.
    const bool answered = whole || !answer.Body.empty();
    if (!answered || answer.Status == 407 || dropped) {
        return false;
    }
    request->Body = std::move(answer.Body);
    request->Sent = true;
    request->Broken = !whole;
    request->DeclaredSize = answer.DeclaredSize;
    return true;
}

std::int64_t CurlHttpClient::BodySize(THttpHandle handle) {
    const Request* request = As<Request>(handle, HandleKind::Request);
    return request != nullptr && request->Sent ? request->DeclaredSize : -1;
}

std::int64_t CurlHttpClient::Seek(THttpHandle handle, std::int64_t offset) {
    Request* request = As<Request>(handle, HandleKind::Request);
    // Without a declared size only the start is a known position.
    const std::int64_t end =
        request != nullptr && request->DeclaredSize >= 0 ? request->DeclaredSize : 0;
    if (request == nullptr || !request->Sent || offset < 0 || offset > end) {
        return -1;
    }
    request->Position = static_cast<std::size_t>(offset);
    return offset;
}

bool CurlHttpClient::Read(THttpHandle handle, char* buffer, std::uint32_t count,
                          std::uint32_t& delivered) {
    delivered = 0;
    Request* request = As<Request>(handle, HandleKind::Request);
    if (request == nullptr || !request->Sent) {
        return false;
    }
    const std::size_t available =
        request->Position < request->Body.size() ? request->Body.size() - request->Position : 0;
    const std::size_t n = std::min<std::size_t>(count, available);
    // A body that broke off has no end: a read that reaches beyond its bytes fails, so that
    // a truncated body never passes for a whole one.
    if (request->Broken && n < count) {
        return false;
    }
    if (n > 0) {
        std::memcpy(buffer, request->Body.data() + request->Position, n);
    }
    request->Position += n;
    delivered = static_cast<std::uint32_t>(n);
    return true;
}

void CurlHttpClient::Close(THttpHandle handle) {
    auto* object = static_cast<Object*>(handle);
    if (object == nullptr) {
        return;
    }
    switch (object->Kind) {
    case HandleKind::Internet:
        delete static_cast<Internet*>(object);
        break;
    case HandleKind::Connection:
        delete static_cast<Connection*>(object);
        break;
    case HandleKind::Request:
        delete static_cast<Request*>(object);
        break;
    }
}

} // namespace nimbora
