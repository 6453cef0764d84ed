#include "feeds/http/HttpDate.h"

#include <ctime>

namespace nimbora::feeds {

std::optional<std::int64_t> ReadHttpDate(std::string_view text) {
    if (text.size() > 64) {
        return std::nullopt;
    }
    std::tm date{};
    const std::string copy(text);
    const char* rest = strptime(copy.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &date);
    if (rest == nullptr || *rest != '\0') {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(timegm(&date));
}

std::string HttpDate(std::int64_t t) {
    const std::time_t seconds = static_cast<std::time_t>(t);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    // strftime's names follow the locale; HTTP's are the C locale's, which the service keeps.
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}

} // namespace nimbora::feeds
