#pragma once
// The bounded GET on libcurl (CurlLibrary.h: opened at its first transfer): every request
// that BoundedGet's plain client does not take (PlainGet.h) — https, logins, proxies that ask
// for credentials or bypass some hosts, the environment's proxy — and redirects that lead
// there. Speaks only http and https, also after a redirect.
//
// Threads: any thread may call CurlGet, several at once.

#include "base/http/HopAnswer.h"

namespace nimbora::base {

HopAnswer CurlGet(const GetRequest& request, const GetLimits& limits, const GetStop* stop);

} // namespace nimbora::base
