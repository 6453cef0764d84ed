#include "feeds/http/HttpFetch.h"

#include <curl/curl.h>
#include <memory>

namespace nimbora::feeds {
namespace {

bool CurlReady() {
    // curl_global_init must not race; a function-local static runs it once.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

struct Sink {
    std::string body;
    std::size_t max = 0;
    bool overflow = false;
};

size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    if (sink->body.size() + bytes > sink->max) {
        sink->overflow = true;
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    sink->body.append(data, bytes);
    return bytes;
}

} // namespace

const std::string& UserAgent() {
    static const std::string agent =
        std::string("nimbora-feeds/") + NIMBORA_VERSION + " (+" + NIMBORA_PROJECT_URL + ")";
    return agent;
}

FetchResult HttpFetch(const std::string& url, const FetchLimits& limits) {
    FetchResult result;
    if (!CurlReady()) {
        result.Error = "the HTTP library did not start";
        return result;
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), &curl_easy_cleanup);
    if (!easy) {
        result.Error = "the HTTP library did not start";
        return result;
    }
    Sink sink;
    sink.max = limits.MaxBody;
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, UserAgent().c_str());
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, ""); // whatever libcurl decodes
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.Total.count()));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.Connect.count()));
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.MaxBody));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L); // safe in threads; timeouts still apply
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &sink);
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error);

    const CURLcode code = curl_easy_perform(e);
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &result.Status);
    if (code == CURLE_OK) {
        result.Result = FetchResult::Outcome::Ok;
        result.Body = std::move(sink.body);
        return result;
    }
    if (sink.overflow || code == CURLE_FILESIZE_EXCEEDED) {
        result.Result = FetchResult::Outcome::TooLarge;
        result.Error = "the answer is larger than " + std::to_string(limits.MaxBody) + " bytes";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        result.Result = FetchResult::Outcome::TimedOut;
        const long long ms = limits.Total.count();
        result.Error =
            "no whole answer within " +
            (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms");
    } else {
        result.Error = error[0] != '\0' ? error : curl_easy_strerror(code);
    }
    return result;
}

} // namespace nimbora::feeds
