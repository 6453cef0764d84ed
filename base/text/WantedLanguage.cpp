/*
 * Walks the header from comma to comma and keeps the heaviest tag so far. The tag it returns is a
 * view into the caller's header, so the header must outlive it.
 */
#include "base/text/WantedLanguage.h"

#include "base/text/Blanks.h"

#include <cstdlib>
#include <string>

namespace nimbora::text {
namespace {

double Weight(std::string_view parameters) {
    const std::size_t q = parameters.find("q=");
    if (q == std::string_view::npos) {
        return 1.0;
    }
    // Copied because strtod needs a terminating zero, which a view into the header lacks; an
    // unreadable number weighs 0.
    const std::string value(TrimBlanks(parameters.substr(q + 2)));
    char* end = nullptr;
    const double weight = std::strtod(value.c_str(), &end);
    return end == value.c_str() ? 0.0 : weight;
}

} // namespace

std::string_view MostWantedLanguage(std::string_view header) {
    // Below 0, so that even a tag of weight 0 beats having none.
    double best = -1;
    std::string_view wanted;
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        const std::string_view item = TrimBlanks(header.substr(0, comma));
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        const std::size_t semicolon = item.find(';');
        const double weight =
            semicolon == std::string_view::npos ? 1.0 : Weight(item.substr(semicolon + 1));
        const std::string_view tag = TrimBlanks(item.substr(0, semicolon));
        if (tag.empty() || weight <= best) {
            continue;
        }
        best = weight;
        wanted = tag;
    }
    return wanted;
}

} // namespace nimbora::text
