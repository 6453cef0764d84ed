#pragma once
// The one date form that HTTP sends ("Sun, 06 Nov 1994 08:49:37 GMT"), read and written.
// Pure functions: any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nimbora::feeds {

// Seconds since 1970 UTC of the date in any of its three forms (IMF, RFC 850, asctime),
// or nothing when it is no such date.
std::optional<std::int64_t> ReadHttpDate(std::string_view text);

// "Sun, 06 Nov 1994 08:49:37 GMT".
std::string HttpDate(std::int64_t t);

} // namespace nimbora::feeds
