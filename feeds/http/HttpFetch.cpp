#include "feeds/http/HttpFetch.h"

#include "base/http/BoundedGet.h"

namespace nimbora::feeds {

const std::string& UserAgent() {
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
    base::GetAnswer answer = base::BoundedGet(request, bounds);

    FetchResult result;
    result.Status = answer.Status;
    result.RetryAfter = base::HeaderOf(answer, "retry-after");
    result.Expires = base::HeaderOf(answer, "expires");
    result.LastModified = base::HeaderOf(answer, "last-modified");
    using Outcome = base::GetAnswer::Outcome;
    switch (answer.Result) {
    case Outcome::Ok:
        result.Result = FetchResult::Outcome::Ok;
        result.Body = std::move(answer.Body);
        break;
    case Outcome::TooLarge:
        result.Result = FetchResult::Outcome::TooLarge;
        result.Error = std::move(answer.Error);
        break;
    case Outcome::TimedOut: {
        result.Result = FetchResult::Outcome::TimedOut;
        const long long ms = limits.Total.count();
        result.Error =
            "no whole answer within " +
            (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms");
        break;
    }
    case Outcome::Stopped:
    case Outcome::Failed:
        result.Error = std::move(answer.Error);
        break;
    }
    return result;
}

} // namespace nimbora::feeds
