#include "feeds/front/AcceptLanguage.h"

#include <cctype>
#include <cstdlib>

namespace nimbora::feeds {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

double Weight(std::string_view parameters) {
    const std::size_t q = parameters.find("q=");
    if (q == std::string_view::npos) {
        return 1.0;
    }
    const std::string value(Trim(parameters.substr(q + 2)));
    char* end = nullptr;
    const double weight = std::strtod(value.c_str(), &end);
    return end == value.c_str() ? 0.0 : weight;
}

} // namespace

FeedLanguage LanguageOfHeader(std::string_view header) {
    double best = -1;
    FeedLanguage language = FeedLanguage::English;
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        std::string_view item = Trim(header.substr(0, comma));
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        const std::size_t semicolon = item.find(';');
        const double weight =
            semicolon == std::string_view::npos ? 1.0 : Weight(item.substr(semicolon + 1));
        const std::string_view tag = Trim(item.substr(0, semicolon));
        if (tag.empty() || weight <= best) {
            continue;
        }
        best = weight;
        const bool russian = tag.size() >= 2 &&
                             std::tolower(static_cast<unsigned char>(tag[0])) == 'r' &&
                             std::tolower(static_cast<unsigned char>(tag[1])) == 'u' &&
                             (tag.size() == 2 || tag[2] == '-' || tag[2] == '_');
        language = russian ? FeedLanguage::Russian : FeedLanguage::English;
    }
    return language;
}

const char* LanguageCode(FeedLanguage language) {
    return language == FeedLanguage::Russian ? "ru" : "en";
}

} // namespace nimbora::feeds
