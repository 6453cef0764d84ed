#pragma once
// The three positional text operations the feed reader is defined by. Positions count
// from 1; a position of 0 means "not found". Out-of-range arguments are no-ops or clip,
// never errors, because the reader's results on malformed feeds rest on exactly that.
//
// Threads: any thread; pure functions.

#include "forecast/FindBytes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace nimbora {

using TextPos = std::int64_t;

// Position of the first occurrence of pattern in text, bytes compared exactly;
// 0 when pattern or text is empty or pattern does not occur.
inline TextPos FindText(std::string_view pattern, std::string_view text) {
    if (pattern.empty() || text.empty()) {
        return 0;
    }
    const std::size_t at = FindBytes(text, pattern);
    return at == std::string_view::npos ? 0 : static_cast<TextPos>(at) + 1;
}

// The count characters from position on. A position below 1 counts as 1 (the count is
// kept); empty when text is empty, position lies beyond the end or count is below 1.
inline std::string_view CopyText(std::string_view text, TextPos position, TextPos count) {
    const auto size = static_cast<TextPos>(text.size());
    if (position < 1) {
        position = 1;
    }
    if (text.empty() || position > size || count < 1) {
        return {};
    }
    const TextPos available = size - position + 1;
    return text.substr(static_cast<std::size_t>(position - 1),
                       static_cast<std::size_t>(count < available ? count : available));
}

// Removes count characters from position on. Nothing happens when text is empty, position
// is below 1 or beyond the end, or count is 0 or less; a long count removes to the end.
inline void RemoveText(std::string& text, TextPos position, TextPos count) {
    const auto size = static_cast<TextPos>(text.size());
    if (text.empty() || position < 1 || position > size || count <= 0) {
        return;
    }
    const TextPos available = size - position + 1;
    text.erase(static_cast<std::size_t>(position - 1),
               static_cast<std::size_t>(count < available ? count : available));
}

} // namespace nimbora
