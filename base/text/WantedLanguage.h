#pragma once
// The language a client wants most, from an Accept-Language header ("ru", or a browser's
// weighted list "en-US,en;q=0.9"): the feed service reads its language and its region from it.
//
// Threads: pure function; any thread.

#include <string_view>

namespace nimbora::text {

// The tag of the highest weight (the first of equal ones), blanks trimmed; a tag without
// "q=" weighs 1. Empty when the header names none.
std::string_view MostWantedLanguage(std::string_view acceptLanguage);

} // namespace nimbora::text
