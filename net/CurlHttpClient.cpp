#include "net/CurlHttpClient.h"

#include "net/DownloadCancel.h"

#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <string>

namespace nimbora {
namespace {

std::mutex limitsMutex;
TTransferLimits defaultLimits;

bool CurlReady() {
    // curl_global_init is not safe to race; a function-local static runs it once.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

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
    ~Request() {
        curl_slist_free_all(headers);
        curl_easy_cleanup(easy);
    }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    const Connection* connection = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url;
    std::int64_t maxBody = 0;
    bool overLimit = false;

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

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* request = static_cast<Request*>(user);
    const std::size_t n = size * count;
    if (static_cast<std::int64_t>(request->body.size() + n) > request->maxBody) {
        request->overLimit = true;
        return 0; // makes libcurl stop with a write error
    }
    request->body.append(data, n);
    return n;
}

// Runs the transfer on a private multi handle so that a cancel can wake its wait at once.
CURLcode Perform(CURL* easy, TDownloadCancel* cancel) {
    CURLM* multi = curl_multi_init();
    if (multi == nullptr) {
        return CURLE_OUT_OF_MEMORY;
    }
    CURLcode result = CURLE_FAILED_INIT;
    if (curl_multi_add_handle(multi, easy) == CURLM_OK) {
        {
            TCancelWaker waker(cancel, [multi] { curl_multi_wakeup(multi); });
            for (;;) {
                if (cancel != nullptr && cancel->Cancelled()) {
                    result = CURLE_ABORTED_BY_CALLBACK;
                    break;
                }
                int running = 0;
                if (curl_multi_perform(multi, &running) != CURLM_OK) {
                    break;
                }
                if (running == 0) {
                    int queued = 0;
                    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                        if (message->msg == CURLMSG_DONE) {
                            result = message->data.result;
                        }
                    }
                    break;
                }
                // libcurl's own time-outs end the wait; 1 s keeps the loop responsive
                // should a wake-up ever be lost.
                if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
                    break;
                }
            }
        }
        curl_multi_remove_handle(multi, easy);
    }
    curl_multi_cleanup(multi);
    return result;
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
    if (!CurlReady()) {
        return nullptr;
    }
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
    request->easy = curl_easy_init();
    if (request->easy == nullptr) {
        return nullptr;
    }
    request->connection = connection;
    // The port is always the connection's: one written into the server name makes the
    // address invalid rather than choosing another port.
    request->url =
        "http://" + connection->server + ":" + std::to_string(connection->port) + "/" + path;
    request->maxBody = limits_.MaxBodyBytes;
    return request.release();
}

bool CurlHttpClient::SetProxyCredentials(THttpHandle handle, const std::string& userName,
                                         const std::string& password) {
    Request* request = As<Request>(handle, Kind::Request);
    if (request == nullptr) {
        return false;
    }
    // No login set: answer a proxy's challenge with nothing rather than an empty login.
    if (userName.empty() && password.empty()) {
        return true;
    }
    return curl_easy_setopt(request->easy, CURLOPT_PROXYUSERNAME, userName.c_str()) == CURLE_OK &&
           curl_easy_setopt(request->easy, CURLOPT_PROXYPASSWORD, password.c_str()) == CURLE_OK;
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
    curl_slist* list = curl_slist_append(request->headers, std::string(line).c_str());
    if (list == nullptr) {
        return false;
    }
    request->headers = list;
    return true;
}

bool CurlHttpClient::Send(THttpHandle handle) {
    Request* request = As<Request>(handle, Kind::Request);
    lastStatus_ = 0;
    if (request == nullptr || request->sent || (cancel_ != nullptr && cancel_->Cancelled())) {
        return false;
    }
    CURL* easy = request->easy;
    const Connection& connection = *request->connection;
    const Internet& internet = *connection.internet;

    curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L); // the path goes out as computed
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L); // runs on worker threads
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, limits_.MaxRedirects);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits_.ConnectTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, limits_.LowSpeedBytes);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limits_.LowSpeedTimeS);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits_.TotalTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(limits_.MaxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request->headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request);
    // Whatever scheme the proxy asks for; with several allowed, libcurl first asks without
    // credentials and answers the challenge.
    curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
    if (internet.useProxy) {
        curl_easy_setopt(easy, CURLOPT_PROXY, internet.proxy.c_str());
        // Also replaces no_proxy of the environment, which belongs to the other mode.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, internet.bypass.c_str());
    }
    // Without a proxy address libcurl reads http_proxy and no_proxy of the environment.
    if (!connection.userName.empty()) {
        curl_easy_setopt(easy, CURLOPT_USERNAME, connection.userName.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, connection.password.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    }

    const CURLcode result = Perform(easy, cancel_);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    lastStatus_ = status;

    // A proxy that still demands credentials refused the request. A body over the limit is
    // dropped at once rather than held until the reads fail.
    const bool answered = result == CURLE_OK || !request->body.empty();
    if (!answered || status == 407 || request->overLimit) {
        request->body.clear();
        request->body.shrink_to_fit();
        return false;
    }
    request->sent = true;
    request->broken = result != CURLE_OK;
    request->declaredSize = length >= 0 ? static_cast<std::int64_t>(length) : -1;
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
