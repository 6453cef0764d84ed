/*
 * Maps a language header to one of the two feed languages and each of those to its short code.
 */
#include "feeds/front/AcceptLanguage.h"

#include "base/text/WantedLanguage.h"

#include <cctype>

namespace nimbora::feeds {

FeedLanguage LanguageOfHeader(std::string_view header) {
    const std::string_view tag = text::MostWantedLanguage(header);
    // The third character must be a separator, so "RU" and "ru-RU" match but "rus" does not.
    const bool russian = tag.size() >= 2 &&
                         std::tolower(static_cast<unsigned char>(tag[0])) == 'r' &&
                         std::tolower(static_cast<unsigned char>(tag[1])) == 'u' &&
                         (tag.size() == 2 || tag[2] == '-' || tag[2] == '_');
    return russian ? FeedLanguage::Russian : FeedLanguage::English;
}

const char* LanguageCode(FeedLanguage language) {
    return language == FeedLanguage::Russian ? "ru" : "en";
}

} // namespace nimbora::feeds
