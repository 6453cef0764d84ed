#pragma once
// A provider's request to wait, kept: after a 429 or 503 no call goes to it before the time
// its Retry-After names (seconds or an HTTP date; a minute without one, a day at most), so a
// busy provider is not asked again by every request meanwhile, and one that alternates 429
// and 200 gets at most one call per pause. Any thread: the time is atomic.

#include "feeds/http/HttpFetch.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nimbora::feeds {

// Seconds from now that a Retry-After value asks for, or nothing when it is no such value.
std::optional<std::int64_t> RetryAfterSeconds(std::string_view value, std::int64_t now);

class ProviderPause {
public:
    // Why no call may go now (seconds since 1970 UTC), or empty when one may.
    std::string Waiting(std::int64_t now) const;
    // Notes the answer of a call that went out at now.
    void Note(const FetchResult& fetched, std::int64_t now);

private:
    std::atomic<std::int64_t> until_{0};
};

} // namespace nimbora::feeds
