#include "base/http/BoundedGet.h"

#include "base/http/CurlGet.h"
#include "base/http/PlainGet.h"

namespace nimbora::base {

std::optional<std::string> HeaderOf(const GetAnswer& answer, std::string_view name) {
    for (const auto& [key, value] : answer.Headers) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

GetAnswer BoundedGet(const GetRequest& request, const GetLimits& limits, const GetStop* stop) {
    if (!PlainGetTakes(request)) {
        return CurlGet(request, limits, stop);
    }
    PlainResult plain = PlainGet(request, limits, stop);
    if (plain.HandOver) {
        GetAnswer answer = CurlGet(*plain.HandOver, plain.Left, stop);
        return plain.Left.MaxRedirects > 0 ? answer : LastHopAnswer(std::move(answer), limits);
    }
    return std::move(plain.Answer);
}

} // namespace nimbora::base
