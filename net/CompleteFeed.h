#pragma once
// Whether a downloaded body is a whole forecast feed, fit to replace the last good one.
// Pure; any thread.

#include <string_view>

namespace nimbora {

// True when the body is no longer than kMaxFeedBytes (net/FeedSize.h), so that the cache
// file's reader takes it back, begins with "<?xml", reads as a forecast (ParseForecasts succeeds)
// and ends, apart from trailing white space, with the closing tag of its outermost element:
// the first element behind the declaration and any comments, processing instructions and
// document type. A captive portal's page, a bare "<?xml" and a body cut short all fail.
bool IsCompleteFeed(std::string_view body);

} // namespace nimbora
