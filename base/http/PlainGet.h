#pragma once
// The bounded GET of plain http to an address given by number (or localhost), directly or
// through a proxy that asks for no credentials: the plug-in's requests to the computer's feed
// service. On Boost.Beast, which needs no TLS library, so that such a run never maps libcurl
// and the two dozen libraries it brings (TLS, Kerberos, LDAP ...), about 4 MB of a run's
// memory. The same bounds as CurlGet (total, connect, low speed, body size, redirects), the
// same stop, and the request's lines as libcurl would send them.
//
// Threads: any thread may call PlainGet, several at once; each call has its own event loop
// and socket.

#include "base/http/HopAnswer.h"

#include <optional>
#include <string>

namespace nimbora::base {

// Whether the plain client can make `request` (else libcurl makes it): http, no login, no
// decoding, the path as written or free of dot segments, and the host it connects to (the
// proxy given, or the server when the proxy is given empty or none is set in the
// environment) named by number or as localhost; a proxy only without credentials and
// without hosts to bypass.
bool PlainGetTakes(const GetRequest& request);

struct PlainResult {
    HopAnswer Answer;
    // A redirect the plain client does not follow itself (https, say): libcurl goes on from
    // this request with what is left of the bounds. Answer is then empty.
    std::optional<GetRequest> HandOver;
    GetLimits Left;
};

// `request` must be one PlainGetTakes.
PlainResult PlainGet(const GetRequest& request, const GetLimits& limits, const GetStop* stop);

// libcurl's answer to a request handed over with no redirect left (Left.MaxRedirects 0, which
// libcurl takes as "follow none"): a further redirect is one more than `limits` allow, and
// fails as it would have in one client.
HopAnswer LastHopAnswer(HopAnswer answer, const GetLimits& limits);

} // namespace nimbora::base
