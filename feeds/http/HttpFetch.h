#pragma once
// One GET of a provider's address through the shared bounded GET (base/http/BoundedGet.h),
// so that a provider that never ends or sends gigabytes costs a known amount. The usual
// proxy variables (https_proxy, http_proxy, no_proxy) apply, as libcurl reads them. No state
// is shared between calls: any thread may call HttpFetch, several at once.

#include "base/result/Result.h"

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

// A whole answer, of any status.
struct FetchAnswer {
    long Status = 0;
    std::string Body;
    std::optional<std::string> RetryAfter;   // the answer's Retry-After header, when it had one
    std::optional<std::string> Expires;      // its Expires
    std::optional<std::string> LastModified; // its Last-Modified
};

enum class FetchFailure { TimedOut, TooLarge, Failed };

// The answer, or why none came whole (a short reason as the message).
using FetchResult = base::Result<FetchAnswer, FetchFailure>;

// GET url (http or https only). A redirect is an answer like any other, never followed: a
// provider's address is fixed, and one that points elsewhere (another port of this computer,
// say) must not make the service ask there. A success means a whole answer of any status
// arrived within the limits.
// headers: whole lines to send besides the User-Agent ("If-Modified-Since: ...").
FetchResult HttpFetch(const std::string& url, const FetchLimits& limits = {},
                      const std::vector<std::string>& headers = {});

// "nimbora-feeds/VERSION (+PROJECT-URL; CONTACT)", sent with every request; the contact is
// the packager's (the CMake cache variable NIMBORA_PROVIDER_CONTACT).
const std::string& UserAgent();

} // namespace nimbora::feeds
