#pragma once
// Replace helpers of the template expansion. Searches compare bytes exactly.
//
// Threads: any thread; no shared state.

#include <string>
#include <string_view>

namespace nimbora {

// The text with the first occurrence of pattern replaced; unchanged when the pattern does
// not occur or text or pattern is empty.
std::string ReplaceFirst(std::string_view text, std::string_view pattern,
                         std::string_view replacement);

// The text with every occurrence of pattern replaced, scanning on right after each
// inserted replacement, so text a replacement brings in is never searched. An empty
// pattern changes nothing.
std::string ReplaceAll(std::string_view text, std::string_view pattern,
                       std::string_view replacement);

// In-place forms of the two, for a text that goes through many replacements.
void ReplaceFirstIn(std::string& text, std::string_view pattern, std::string_view replacement);
void ReplaceAllIn(std::string& text, std::string_view pattern, std::string_view replacement);

} // namespace nimbora
