/*
 * Runs one GET on a libcurl easy handle and reports what came of it, whole or broken off. CurlGet
 * sets the options and owns the buffers; Perform drives the handle until it ends or the stop
 * fires, while libcurl calls Write and Header to fill the Sink and the answer's header list.
 * libcurl holds these and the request's header lines as raw pointers, so they must outlive
 * Perform. Only afterwards are status, size and outcome read.
 */
#include "base/http/CurlGet.h"

#include "base/http/CurlLibrary.h"

#include <cctype>

namespace nimbora::base {
namespace {

// What Write collects, with its bound. Overflow records that Write itself broke off, since libcurl
// then reports only a general write error.
struct Sink {
    std::string Body;
    std::int64_t Max = 0;
    bool Overflow = false;
};

// Keeps a block whole or not at all: with Max 10 and 8 bytes held, a block of 3 would make 11, so
// it is dropped and the body stays at 8. This also bounds bodies that declare no length, and it
// counts bytes after decoding.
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
    // Past 100 headers a line is dropped but still reported as taken, since a count other than
    // bytes would make libcurl fail the transfer.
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
CURLcode Perform(const CurlLibrary& c, CURL* easy, const GetStop* stop) {
    CURLM* multi = c.MultiInit();
    if (multi == nullptr) {
        return CURLE_OUT_OF_MEMORY;
    }
    // Stays in place when libcurl refuses a step below, so that this counts as a failure.
    CURLcode result = CURLE_FAILED_INIT;
    if (c.MultiAddHandle(multi, easy) == CURLM_OK) {
        {
            // The inner scope ends the registration before MultiCleanup: the wake holds the raw
            // multi handle and may run on the stopping thread. MultiWakeup is the multi call that
            // libcurl allows from another thread.
            const std::shared_ptr<void> watch =
                stop != nullptr && stop->Watch ? stop->Watch([&c, multi] { c.MultiWakeup(multi); })
                                               : nullptr;
            for (;;) {
                // Asked before each step, so that a wake only has to end the poll. The abort code
                // lets CurlGet tell a stop from a failure.
                if (stop != nullptr && stop->Stopped && stop->Stopped()) {
                    result = CURLE_ABORTED_BY_CALLBACK;
                    break;
                }
                int running = 0;
                if (c.MultiPerform(multi, &running) != CURLM_OK) {
                    break;
                }
                if (running == 0) {
                    int queued = 0;
                    while (CURLMsg* message = c.MultiInfoRead(multi, &queued)) {
                        if (message->msg == CURLMSG_DONE) {
                            result = message->data.result;
                        }
                    }
                    break;
                }
                // libcurl's own time-outs end the wait; 1 s keeps the loop responsive should
                // a wake-up ever be lost.
                if (c.MultiPoll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
                    break;
                }
            }
        }
        // The easy handle must leave the multi handle before either is cleaned up; CurlGet still
        // reads from it and destroys it later.
        c.MultiRemoveHandle(multi, easy);
    }
    c.MultiCleanup(multi);
    return result;
}

} // namespace

HopAnswer CurlGet(const GetRequest& request, const GetLimits& limits, const GetStop* stop) {
    HopAnswer answer;
    // Comes before Curl(), so that a transfer already stopped does not load the library.
    if (stop != nullptr && stop->Stopped && stop->Stopped()) {
        answer.Result = HopAnswer::Outcome::Stopped;
        answer.Error = "stopped";
        return answer;
    }
    const Result<const CurlLibrary*> library = Curl();
    if (!library) {
        answer.Error = library.Error();
        return answer;
    }
    const CurlLibrary& c = *library.Value();
    const std::unique_ptr<CURL, decltype(c.EasyCleanup)> handle(c.EasyInit(), c.EasyCleanup);
    curl_slist* headers = nullptr;
    for (const std::string& line : request.Headers) {
        // SlistAppend returns null on failure and leaves the old list as it was, so the result
        // goes to list first and headers can still be freed.
        curl_slist* list = c.SlistAppend(headers, line.c_str());
        if (list == nullptr) {
            c.SlistFreeAll(headers);
            answer.Error = "out of memory";
            return answer;
        }
        headers = list;
    }
    const std::unique_ptr<curl_slist, decltype(c.SlistFreeAll)> headerList(headers, c.SlistFreeAll);
    if (!handle) {
        answer.Error = "the HTTP library did not start";
        return answer;
    }
    CURL* e = handle.get();
    Sink sink;
    sink.Max = limits.MaxBody;
    c.EasySetopt(e, CURLOPT_URL, request.Url.c_str());
    c.EasySetopt(e, CURLOPT_HTTPGET, 1L);
    c.EasySetopt(e, CURLOPT_NOSIGNAL, 1L); // safe in threads; time-outs still apply
    c.EasySetopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    c.EasySetopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // With none allowed, following is switched off rather than bounded at 0, since a bound of 0
    // would make a redirect an error instead of an answer.
    c.EasySetopt(e, CURLOPT_FOLLOWLOCATION, limits.MaxRedirects > 0 ? 1L : 0L);
    c.EasySetopt(e, CURLOPT_MAXREDIRS, limits.MaxRedirects);
    c.EasySetopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.Total.count()));
    c.EasySetopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.Connect.count()));
    c.EasySetopt(e, CURLOPT_LOW_SPEED_LIMIT, limits.LowSpeedBytes);
    c.EasySetopt(e, CURLOPT_LOW_SPEED_TIME, limits.LowSpeedSeconds);
    c.EasySetopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.MaxBody));
    c.EasySetopt(e, CURLOPT_WRITEFUNCTION, &Write);
    c.EasySetopt(e, CURLOPT_WRITEDATA, &sink);
    c.EasySetopt(e, CURLOPT_HTTPHEADER, headerList.get());
    c.EasySetopt(e, CURLOPT_HEADERFUNCTION, &Header);
    c.EasySetopt(e, CURLOPT_HEADERDATA, &answer.Headers);
    if (!request.UserAgent.empty()) {
        c.EasySetopt(e, CURLOPT_USERAGENT, request.UserAgent.c_str());
    }
    if (request.Decode) {
        c.EasySetopt(e, CURLOPT_ACCEPT_ENCODING, ""); // whatever libcurl decodes
    }
    if (request.PathAsIs) {
        c.EasySetopt(e, CURLOPT_PATH_AS_IS, 1L);
    }
    if (request.Http11) {
        c.EasySetopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    }
    // An empty Address turns the proxy off, even one named in the environment; without a Proxy in
    // the request, libcurl reads the environment.
    if (request.Proxy) {
        c.EasySetopt(e, CURLOPT_PROXY, request.Proxy->Address.c_str());
        // Also replaces no_proxy of the environment, which belongs to the other mode.
        c.EasySetopt(e, CURLOPT_NOPROXY, request.Proxy->Bypass.c_str());
        // Whatever scheme the proxy asks for; with several allowed, libcurl first asks
        // without credentials and answers the challenge.
        c.EasySetopt(e, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
        if (!request.Proxy->UserName.empty() || !request.Proxy->Password.empty()) {
            c.EasySetopt(e, CURLOPT_PROXYUSERNAME, request.Proxy->UserName.c_str());
            c.EasySetopt(e, CURLOPT_PROXYPASSWORD, request.Proxy->Password.c_str());
        }
    }
    if (!request.UserName.empty()) {
        c.EasySetopt(e, CURLOPT_USERNAME, request.UserName.c_str());
        c.EasySetopt(e, CURLOPT_PASSWORD, request.Password.c_str());
        c.EasySetopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    }
    // Starts empty because libcurl does not fill it for every error; the general text of the code
    // then serves as the message.
    char error[CURL_ERROR_SIZE] = {};
    c.EasySetopt(e, CURLOPT_ERRORBUFFER, error);

    const CURLcode code = Perform(c, e, stop);
    c.EasyGetinfo(e, CURLINFO_RESPONSE_CODE, &answer.Status);
    curl_off_t length = -1;
    c.EasyGetinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    answer.DeclaredSize = length >= 0 ? static_cast<std::int64_t>(length) : -1;
    answer.Body = std::move(sink.Body);
    using Outcome = HopAnswer::Outcome;
    // Overflow is asked before the last branch because Write's refusal arrives as
    // CURLE_WRITE_ERROR, which would otherwise end up as Failed.
    if (code == CURLE_OK) {
        answer.Result = Outcome::Ok;
    } else if (sink.Overflow || code == CURLE_FILESIZE_EXCEEDED) {
        answer.Result = Outcome::TooLarge;
        answer.Error = "the answer is larger than " + std::to_string(limits.MaxBody) + " bytes";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        answer.Result = Outcome::TimedOut;
        answer.Error = error[0] != '\0' ? error : c.EasyStrerror(code);
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        answer.Result = Outcome::Stopped;
        answer.Error = "stopped";
    } else {
        answer.Error = error[0] != '\0' ? error : c.EasyStrerror(code);
    }
    return answer;
}

} // namespace nimbora::base
