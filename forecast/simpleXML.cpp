/*
 * Reads attributes and cuts out elements by substring search. For an attribute, LocateTag or
 * TagWindowAt narrows the text to a window, FindInTagWindow finds the attribute in it, and
 * TagWindowValueFrom turns that position into the value. Windows and the values read from them are
 * views, so the text must stay alive and unchanged while they are used; GetTagAttr returns a copy
 * instead. ExtractTag takes a separate path, through the range that TagSpanOf computes.
 */
#include "forecast/simpleXML.h"

#include "forecast/AttrInt.h"

#include <new>

namespace nimbora {
namespace {

TextPos WindowSize(const TagWindow& w) {
    return static_cast<TextPos>(w.head.size()) + (w.hasTail ? 1 : 0);
}

} // namespace

// find(pattern, head + tail) without joining the two: a match inside head always starts
// before one that ends on the tail character.
TextPos FindInTagWindow(std::string_view pattern, const TagWindow& w) {
    if (pattern.empty() || WindowSize(w) == 0) {
        return 0;
    }
    if (const TextPos p = FindText(pattern, w.head); p != 0) {
        return p;
    }
    if (w.hasTail && pattern.back() == w.tail) {
        // The tail is a single character, so only the pattern's last character can fall on it and
        // the rest must be exactly the end of head.
        const std::string_view lead = pattern.substr(0, pattern.size() - 1);
        if (lead.size() <= w.head.size() && w.head.ends_with(lead)) {
            return static_cast<TextPos>(w.head.size() - lead.size()) + 1;
        }
    }
    return 0;
}

TagWindow LocateTag(std::string_view text, std::string_view open, std::string_view close) {
    const TextPos p = FindText(open, text);
    const std::size_t openAt = p > 0 ? static_cast<std::size_t>(p - 1) : std::string_view::npos;
    // Searching from the opening text on skips a closing tag that stands before it; with no
    // opening text the search covers the whole text.
    const std::size_t start = p > 0 ? openAt : 0;
    const TextPos c = FindText(close, text.substr(start));
    return TagWindowAt(text, openAt,
                       c > 0 ? start + static_cast<std::size_t>(c - 1) : std::string_view::npos);
}

TagWindow TagWindowAt(std::string_view text, std::size_t openAt, std::size_t closeAt) {
    // remove(t, 1, p - 1): t now begins with the opening text, or is left whole.
    std::string_view t = text;
    if (openAt != std::string_view::npos) {
        t.remove_prefix(openAt);
    }
    TextPos p = 0;
    if (closeAt != std::string_view::npos) {
        // closeAt counts from the start of text, but t may have lost its prefix: with openAt 10
        // and closeAt 30 the position in t is 21. A closeAt before openAt would break this
        // subtraction.
        p = static_cast<TextPos>(closeAt - (text.size() - t.size())) + 1;
    } else {
        p = FindText("/>", t);
    }
    // remove(t, p, length(t) - p): everything from p on goes, except the last character.
    TagWindow w;
    // For <T a="5"/> the "/>" is at position 9 of 10, so head is the first 8 characters and tail
    // is ">". With no cut found, head is all of t and there is no tail.
    if (p > 0 && static_cast<TextPos>(t.size()) - p > 0) {
        w.head = t.substr(0, static_cast<std::size_t>(p - 1));
        w.tail = t.back();
        w.hasTail = true;
    } else {
        w.head = t;
    }
    return w;
}

std::string_view TagWindowValue(const TagWindow& window, std::string_view pattern) {
    return TagWindowValueFrom(window, FindInTagWindow(pattern, window), pattern.size());
}

std::string_view TagWindowValueFrom(const TagWindow& window, TextPos k, std::size_t patternSize) {
    // remove(t, 1, k + length(attribute) + 1): when found, t begins after the opening
    // quote; when not, length(attribute) + 1 characters go all the same.
    const TextPos count = k + static_cast<TextPos>(patternSize) - 1;
    const TextPos total = WindowSize(window);
    std::string_view head = window.head;
    bool hasTail = window.hasTail;
    if (total > 0 && count > 0) {
        if (count >= total) {
            head = {};
            hasTail = false;
        } else {
            // Here count is below total, so it is at most the size of head and the removal stays
            // in range. In <T a="5"/> the pattern is at 4 with length 3, so 6 characters go and
            // the value is 5; for an attribute that is not found, k is 0 and the text up to the
            // first remaining quote comes back.
            head.remove_prefix(static_cast<std::size_t>(count));
        }
    }
    // copy(t, 1, q - 1) with q := find('"', t).
    for (std::size_t q = 0; q < head.size(); ++q) { // values are short: no library call
        if (head[q] == '"') {
            return head.substr(0, q);
        }
    }
    // The tail follows head directly, so a quote there ends a value that fills all of head.
    if (hasTail && window.tail == '"') {
        return head;
    }
    return {};
}

std::string GetTagAttr(std::string_view text, std::string_view tag, std::string_view attribute) {
    // The opening text has no delimiter after the name, so it also matches an element whose name
    // merely begins with tag.
    const std::string open = "<" + std::string(tag);
    const std::string close = "</" + std::string(tag) + ">";
    const std::string pattern = std::string(attribute) + "=\"";
    return std::string(TagWindowValue(LocateTag(text, open, close), pattern));
}

std::int32_t GetTagAttrInt(std::string_view text, std::string_view tag,
                           std::string_view attribute) {
    const std::string open = "<" + std::string(tag);
    const std::string close = "</" + std::string(tag) + ">";
    const std::string pattern = std::string(attribute) + "=\"";
    return AttrTextToInt(TagWindowValue(LocateTag(text, open, close), pattern));
}

TagSpan TagSpanOf(std::string_view source, std::string_view tag) {
    const std::string open = "<" + std::string(tag);
    const std::string close = "</" + std::string(tag) + ">";
    TagSpan span;
    span.from = FindText(open, source);
    // The closing tag is 3 characters longer than its name, so <T>x</T> gives from 1 and count 5 +
    // 1 + 3 - 1 = 8, the whole element.
    span.count = FindText(close, source) + static_cast<TextPos>(tag.size()) + 3 - span.from;
    return span;
}

std::string ExtractTag(std::string& source, std::string_view tag, bool remove) {
    try {
        const TagSpan span = TagSpanOf(source, tag);
        // The piece is copied before the removal because CopyText returns a view into source. With
        // no opening tag, from is 0: CopyText reads that as 1 and returns text from the start,
        // while RemoveText does nothing, so source stays whole even when remove is set.
        std::string result(CopyText(source, span.from, span.count));
        if (remove) {
            RemoveText(source, span.from, span.count);
        }
        return result;
    } catch (const std::bad_alloc&) {
        // Running out of memory gives the same empty result as an empty range; the allocations
        // come before the removal, so source is then unchanged.
        return {};
    }
}

} // namespace nimbora
