/*
 * Picks a client for each GET and turns what it brings back into the caller's result: the plain
 * client when it takes the request, otherwise libcurl, and libcurl as well when the plain client
 * hands over a redirect it does not take.
 */
#include "base/http/BoundedGet.h"

#include "base/http/CurlGet.h"
#include "base/http/HopAnswer.h"
#include "base/http/PlainGet.h"

#include <utility>

namespace nimbora::base {

GetResult Finished(HopAnswer hop) {
    using Outcome = HopAnswer::Outcome;
    if (hop.Result == Outcome::Ok) {
        return GetAnswer(std::move(hop));
    }
    GetFailure why = GetFailure::Failed;
    switch (hop.Result) {
    case Outcome::TimedOut:
        why = GetFailure::TimedOut;
        break;
    case Outcome::TooLarge:
        why = GetFailure::TooLarge;
        break;
    case Outcome::Stopped:
        why = GetFailure::Stopped;
        break;
    case Outcome::Ok:
    case Outcome::Failed:
        break;
    }
    std::string message = std::move(hop.Error);
    return Fail(GetFault{why, GetAnswer(std::move(hop))}, std::move(message));
}

std::optional<std::string> HeaderOf(const GetAnswer& answer, std::string_view name) {
    for (const auto& [key, value] : answer.Headers) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

GetResult BoundedGet(const GetRequest& request, const GetLimits& limits, const GetStop* stop) {
    if (!PlainGetTakes(request)) {
        return Finished(CurlGet(request, limits, stop));
    }
    PlainResult plain = PlainGet(request, limits, stop);
    if (plain.HandOver) {
        HopAnswer answer = CurlGet(*plain.HandOver, plain.Left, stop);
        // With MaxRedirects 1 and that one followed before the hand-over, Left.MaxRedirects is 0
        // and libcurl returns a further redirect as an Ok answer; LastHopAnswer, given the
        // caller's own limits, turns it into a failure.
        return Finished(plain.Left.MaxRedirects > 0 ? std::move(answer)
                                                    : LastHopAnswer(std::move(answer), limits));
    }
    return Finished(std::move(plain.Answer));
}

} // namespace nimbora::base
