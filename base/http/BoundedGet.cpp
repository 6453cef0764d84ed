#include "base/http/BoundedGet.h"

#include <cctype>
#include <curl/curl.h>

namespace nimbora::base {
namespace {

bool CurlReady() {
    // curl_global_init must not race; a function-local static runs it once.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

struct Sink {
    std::string Body;
    std::int64_t Max = 0;
    bool Overflow = false;
};

std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t bytes = size * count;
    if (static_cast<std::int64_t>(sink->Body.size() + bytes) > sink->Max) {
        sink->Overflow = true;
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    sink->Body.append(data, bytes);
    return bytes;
}

// Header lines of the answer being read; a new status line (after a redirect or a 100
// Continue) starts them afresh.
std::size_t Header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* headers = static_cast<std::vector<std::pair<std::string, std::string>>*>(user);
    const std::size_t bytes = size * count;
    std::string_view line(data, bytes);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.remove_suffix(1);
    }
    if (line.starts_with("HTTP/")) {
        headers->clear();
        return bytes;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || headers->size() >= 100) {
        return bytes;
    }
    std::string name(line.substr(0, colon));
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
        value.remove_prefix(1);
    }
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
        value.remove_suffix(1);
    }
    headers->emplace_back(std::move(name), std::string(value.substr(0, 1024)));
    return bytes;
}

// Runs the transfer on a private multi handle, so that a stop can wake its wait at once.
CURLcode Perform(CURL* easy, const GetStop* stop) {
    CURLM* multi = curl_multi_init();
    if (multi == nullptr) {
        return CURLE_OUT_OF_MEMORY;
    }
    CURLcode result = CURLE_FAILED_INIT;
    if (curl_multi_add_handle(multi, easy) == CURLM_OK) {
        {
            const std::shared_ptr<void> watch =
                stop != nullptr && stop->Watch ? stop->Watch([multi] { curl_multi_wakeup(multi); })
                                               : nullptr;
            for (;;) {
                if (stop != nullptr && stop->Stopped && stop->Stopped()) {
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
                // libcurl's own time-outs end the wait; 1 s keeps the loop responsive should
                // a wake-up ever be lost.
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

std::optional<std::string> HeaderOf(const GetAnswer& answer, std::string_view name) {
    for (const auto& [key, value] : answer.Headers) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

GetAnswer BoundedGet(const GetRequest& request, const GetLimits& limits, const GetStop* stop) {
    GetAnswer answer;
    if (stop != nullptr && stop->Stopped && stop->Stopped()) {
        answer.Result = GetAnswer::Outcome::Stopped;
        answer.Error = "stopped";
        return answer;
    }
    if (!CurlReady()) {
        answer.Error = "the HTTP library did not start";
        return answer;
    }
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(),
                                                                     &curl_easy_cleanup);
    curl_slist* headers = nullptr;
    for (const std::string& line : request.Headers) {
        curl_slist* list = curl_slist_append(headers, line.c_str());
        if (list == nullptr) {
            curl_slist_free_all(headers);
            answer.Error = "out of memory";
            return answer;
        }
        headers = list;
    }
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(
        headers, &curl_slist_free_all);
    if (!handle) {
        answer.Error = "the HTTP library did not start";
        return answer;
    }
    CURL* e = handle.get();
    Sink sink;
    sink.Max = limits.MaxBody;
    curl_easy_setopt(e, CURLOPT_URL, request.Url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L); // safe in threads; time-outs still apply
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, limits.MaxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, limits.MaxRedirects);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.Total.count()));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.Connect.count()));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, limits.LowSpeedBytes);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, limits.LowSpeedSeconds);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.MaxBody));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &answer.Headers);
    if (!request.UserAgent.empty()) {
        curl_easy_setopt(e, CURLOPT_USERAGENT, request.UserAgent.c_str());
    }
    if (request.Decode) {
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""); // whatever libcurl decodes
    }
    if (request.PathAsIs) {
        curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
    }
    if (request.Http11) {
        curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    }
    if (request.Proxy) {
        curl_easy_setopt(e, CURLOPT_PROXY, request.Proxy->Address.c_str());
        // Also replaces no_proxy of the environment, which belongs to the other mode.
        curl_easy_setopt(e, CURLOPT_NOPROXY, request.Proxy->Bypass.c_str());
        // Whatever scheme the proxy asks for; with several allowed, libcurl first asks
        // without credentials and answers the challenge.
        curl_easy_setopt(e, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
        if (!request.Proxy->UserName.empty() || !request.Proxy->Password.empty()) {
            curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, request.Proxy->UserName.c_str());
            curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, request.Proxy->Password.c_str());
        }
    }
    if (!request.UserName.empty()) {
        curl_easy_setopt(e, CURLOPT_USERNAME, request.UserName.c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, request.Password.c_str());
        curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    }
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);

    const CURLcode code = Perform(e, stop);
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &answer.Status);
    curl_off_t length = -1;
    curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    answer.DeclaredSize = length >= 0 ? static_cast<std::int64_t>(length) : -1;
    answer.Body = std::move(sink.Body);
    using Outcome = GetAnswer::Outcome;
    if (code == CURLE_OK) {
        answer.Result = Outcome::Ok;
    } else if (sink.Overflow || code == CURLE_FILESIZE_EXCEEDED) {
        answer.Result = Outcome::TooLarge;
        answer.Error = "the answer is larger than " + std::to_string(limits.MaxBody) + " bytes";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        answer.Result = Outcome::TimedOut;
        answer.Error = error[0] != '\0' ? error : curl_easy_strerror(code);
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        answer.Result = Outcome::Stopped;
        answer.Error = "stopped";
    } else {
        answer.Error = error[0] != '\0' ? error : curl_easy_strerror(code);
    }
    return answer;
}

} // namespace nimbora::base
