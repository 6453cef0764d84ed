#pragma once
// The language of a request from its Accept-Language header: each plug-in build sends its
// own ("ru" or "en"); a browser sends a weighted list. Pure function: any thread.

#include "feeds/feedxml/CodePages.h"

#include <string>
#include <string_view>

namespace nimbora::feeds {

// Russian when the most wanted language is Russian ("ru", "ru-RU"), else English.
FeedLanguage LanguageOfHeader(std::string_view acceptLanguage);

// "ru" or "en", as the geocoding API and the cache files name them.
const char* LanguageCode(FeedLanguage language);

} // namespace nimbora::feeds
