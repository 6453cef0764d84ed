#include "feeds/http/HttpDate.h"

#include "base/text/Blanks.h"

#include <ctime>

namespace nimbora::feeds {

std::optional<std::int64_t> ReadHttpDate(std::string_view text) {
    text = text::TrimBlanks(text);
    if (text.size() > 64) {
        return std::nullopt;
    }
    const std::string copy(text);
    // The form HTTP sends, and the two older ones that a recipient must still read.
    for (const char* format :
         {"%a, %d %b %Y %H:%M:%S GMT", "%A, %d-%b-%y %H:%M:%S GMT", "%a %b %e %H:%M:%S %Y"}) {
        std::tm date{};
        const char* rest = strptime(copy.c_str(), format, &date);
        if (rest != nullptr && *rest == '\0') {
            return static_cast<std::int64_t>(timegm(&date));
        }
    }
    return std::nullopt;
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
