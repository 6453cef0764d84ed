#pragma once
// The bytes of a town's name for the plug-in build that asked: its code page (Windows-1251
// for the Russian build, Windows-1252 for the English one) when the page holds the name,
// else UTF-8, which the shell shows as UTF-8 when every run of high bytes is valid UTF-8.
// Pure functions: any thread.

#include <string>
#include <string_view>

namespace nimbora::feeds {

enum class FeedLanguage { English, Russian };

// The name as the build reads it right: the build's code page, unless the page lacks a
// character or its bytes would pass for UTF-8 (then the shell would misread them), in which
// case the UTF-8 itself.
std::string NameBytesForBuild(std::string_view utf8, FeedLanguage language);

// The encoding that the feed's XML declaration names for the build.
const char* FeedEncoding(FeedLanguage language);

// Whether some run of bytes at or above 0x80 (between ASCII bytes) is well-formed UTF-8 as
// a whole: the shell would show that run as UTF-8.
bool RunReadsAsUtf8(std::string_view bytes);

} // namespace nimbora::feeds
