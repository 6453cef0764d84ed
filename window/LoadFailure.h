#pragma once
// Why a window's load brought no new feed, read from the answer the way the feed service
// gives it (its 404 and 502 answers carry a short text), and the hint that says so and what
// to do, in the build's language.
//
// Threads: any thread; these are pure functions.

#include "net/LoadForecastXML.h"

#include <cstdint>
#include <string>

namespace nimbora {

enum class TLoadFailure {
    None,            // a whole feed came
    NoService,       // no answer at all: nothing listens, or the connection broke
    UnknownTown,     // 404
    ZoneWithoutTown, // 404 for the town of a time zone that has none
    ProviderFailed,  // 502 or 504: the service's weather provider
    Other,           // any other answer that is no feed (a proxy's error page, say)
};

TLoadFailure ClassifyLoad(const TForecastText& result);

// The first line of the service's text, printable ASCII only and bounded, so that nothing
// an answer holds can draw control characters into the window.
std::string ServiceCause(const std::string& errorText);

// The hint of a failed load: `address` is the one asked (the proxy, or the feed host),
// `nextTry` the local time of the next try. Empty for TLoadFailure::None.
std::string LoadFailureHint(const TForecastText& result, std::int32_t townId,
                            const std::string& address, const std::string& nextTry);

} // namespace nimbora
