#pragma once
// One GET of a provider's address through the shared bounded GET (base/http/BoundedGet.h),
// so that a provider that never ends or sends gigabytes costs a known amount. The usual
// proxy variables (https_proxy, http_proxy, no_proxy) apply, as libcurl reads them. No state
// is shared between calls: any thread may call HttpFetch, several at once.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace nimbora::feeds {

struct FetchLimits {
    std::chrono::milliseconds Total{30000}; // the whole request, connection included
    std::chrono::milliseconds Connect{10000};
    std::size_t MaxBody = 4 * 1024 * 1024; // decoded bytes
    bool NoProxy = false; // a loopback service: never through the environment's proxy
};

struct FetchResult {
    enum class Outcome { Ok, TimedOut, TooLarge, Failed };
    Outcome Result = Outcome::Failed;
    long Status = 0;                         // the HTTP status when an answer came
    std::string Body;                        // whole only when Result is Ok
    std::string Error;                       // a short reason otherwise
    std::optional<std::string> RetryAfter;   // the answer's Retry-After header, when it had one
    std::optional<std::string> Expires;      // its Expires
    std::optional<std::string> LastModified; // its Last-Modified
};

// GET url (http or https only). A redirect is an answer like any other, never followed: a
// provider's address is fixed, and one that points elsewhere (another port of this computer,
// say) must not make the service ask there. Ok means a whole answer of any status arrived
// within the limits.
// headers: whole lines to send besides the User-Agent ("If-Modified-Since: ...").
FetchResult HttpFetch(const std::string& url, const FetchLimits& limits = {},
                      const std::vector<std::string>& headers = {});

// "nimbora-feeds/VERSION (+PROJECT-URL; CONTACT)", sent with every request; the contact is
// the packager's (the CMake cache variable NIMBORA_PROVIDER_CONTACT).
const std::string& UserAgent();

} // namespace nimbora::feeds
