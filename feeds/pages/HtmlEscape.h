#pragma once
// Text from outside (town names, provider credits) made safe to place in HTML text and in
// quoted attribute values. Pure function: any thread may call it.

#include <string>
#include <string_view>

namespace nimbora::feeds {

// Escapes & < > " ' and turns what is not valid UTF-8, and control characters other than
// tab and line feed, into U+FFFD, so that the page stays valid UTF-8 whatever came in.
std::string EscapeHtml(std::string_view text);

} // namespace nimbora::feeds
