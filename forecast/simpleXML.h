#pragma once
// Tag helpers of the feed reader. This is no XML parser: elements and attributes are found
// by plain, case-sensitive substring search, first match wins, exactly as the feed format
// has always been read; the odd results on malformed feeds are part of the behaviour.
//
// Threads: any thread; no shared state.

#include "forecast/TextOps.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace nimbora {

// The value of attribute in the first element whose opening text begins with "<" + tag.
// The search is cut at the element's closing tag, or failing that at the first "/>".
// A missing tag or attribute does not give an empty text but other text of the element.
std::string GetTagAttr(std::string_view text, std::string_view tag, std::string_view attribute);

// GetTagAttr converted by AttrTextToInt: -1 for anything that is not a number.
std::int32_t GetTagAttrInt(std::string_view text, std::string_view tag, std::string_view attribute);

// The element from "<" + tag through the ">" of "</" + tag + ">", removed from source when
// remove is set. A missing opening or closing tag gives the piece that the same position
// arithmetic yields (see TagSpanOf).
std::string ExtractTag(std::string& source, std::string_view tag, bool remove);

// The copy/remove range that ExtractTag uses: from := find("<" + tag),
// count := find("</" + tag + ">") + length(tag) + 3 - from.
struct TagSpan {
    TextPos from = 0;
    TextPos count = 0;
};
TagSpan TagSpanOf(std::string_view source, std::string_view tag);

// GetTagAttr in two halves, for readers of several attributes of one element: the element
// is located once and each attribute read from the same window, with the same result as
// separate GetTagAttr calls.
//
// The window is the working text after the tag search: everything from the opening text up
// to (not including) the cut, followed by the single last character of the text.
struct TagWindow {
    std::string_view head;
    char tail = 0;
    bool hasTail = false;
};
// open is "<" + tag, close is "</" + tag + ">".
TagWindow LocateTag(std::string_view text, std::string_view open, std::string_view close);
// The same window from search results made elsewhere: openAt is the offset of the first
// opening text in text, closeAt that of the first closing tag at or after it (after 0 when
// there is no opening text); npos for "not found".
TagWindow TagWindowAt(std::string_view text, std::size_t openAt, std::size_t closeAt);
// pattern is the attribute name followed by '="'. The result views the located text.
std::string_view TagWindowValue(const TagWindow& window, std::string_view pattern);
// The two steps of TagWindowValue: the position (from 1, 0 for none) of pattern in the
// window, and the value that follows from that position and the pattern's length.
TextPos FindInTagWindow(std::string_view pattern, const TagWindow& window);
std::string_view TagWindowValueFrom(const TagWindow& window, TextPos k, std::size_t patternSize);

} // namespace nimbora
