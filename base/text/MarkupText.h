#pragma once
// Text from outside (town names, provider credits) made safe to place in XML and HTML.
//
// Threads: pure functions; any thread.

#include <string>
#include <string_view>

namespace nimbora::text {

// For a quoted XML attribute: & < > " escaped, control characters below 0x20 as blanks;
// other bytes (the feed's code page) pass unchanged.
std::string EscapeXmlAttribute(std::string_view text);

// For HTML text and quoted attribute values: & < > " ' escaped, and what is not valid
// UTF-8, and control characters other than tab and line feed, turned into U+FFFD, so that
// the page stays valid UTF-8 whatever came in.
std::string EscapeHtml(std::string_view text);

} // namespace nimbora::text
