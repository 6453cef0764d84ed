/*
 * Fetches a URL through base::BoundedGet, translating the caller's limits into its bounds and its
 * failures into FetchFailure kinds. HttpFetch judges no status itself: callers must look at Status
 * in the result.
 */
#include "feeds/http/HttpFetch.h"

#include "base/http/BoundedGet.h"

namespace nimbora::feeds {

const std::string& UserAgent() {
    // Built once, on the first call, which C++ makes sound across threads; the reference stays
    // valid until the process exits.
    static const std::string agent = std::string("nimbora-feeds/") + NIMBORA_VERSION + " (+" +
                                     NIMBORA_PROJECT_URL + "; " + NIMBORA_PROVIDER_CONTACT + ")";
    return agent;
}

FetchResult HttpFetch(const std::string& url, const FetchLimits& limits,
                      const std::vector<std::string>& headers) {
    base::GetRequest request;
    request.Url = url;
    request.Headers = headers;
    request.UserAgent = UserAgent();
    request.Decode = true;
    if (limits.NoProxy) {
        request.Proxy = base::GetProxy{}; // an empty address: no proxy, whatever the variables say
    }
    base::GetLimits bounds;
    bounds.Total = limits.Total;
    bounds.Connect = limits.Connect;
    bounds.MaxBody = static_cast<std::int64_t>(limits.MaxBody);
    bounds.MaxRedirects = 0; // a provider's redirect is its answer
    base::GetResult got = base::BoundedGet(request, bounds);
    if (!got) {
        switch (got.Kind().Why) {
        case base::GetFailure::TooLarge:
            return base::Fail(FetchFailure::TooLarge, got.Error());
        case base::GetFailure::TimedOut: {
            // Whole seconds are named as such: 2000 gives "2 s", 1500 gives "1500 ms".
            const long long ms = limits.Total.count();
            return base::Fail(FetchFailure::TimedOut,
                              "no whole answer within " + (ms % 1000 == 0
                                                               ? std::to_string(ms / 1000) + " s"
                                                               : std::to_string(ms) + " ms"));
        }
        // Both kinds leave the switch for the general failure below. Without a default, a compiler
        // can warn when a new kind is not handled.
        case base::GetFailure::Stopped:
        case base::GetFailure::Failed:
            break;
        }
        return base::Fail(FetchFailure::Failed, got.Error());
    }
    // A non-const reference, so that the body can be moved out instead of copied.
    base::GetAnswer& answer = got.Value();
    FetchAnswer result;
    result.Status = answer.Status;
    result.RetryAfter = base::HeaderOf(answer, "retry-after");
    result.Expires = base::HeaderOf(answer, "expires");
    result.LastModified = base::HeaderOf(answer, "last-modified");
    result.Body = std::move(answer.Body);
    return result;
}

} // namespace nimbora::feeds
