/*
 * The in-place forms do the searching, and the copying forms run them on their own copy of the
 * text and return it.
 */
#include "forecast/sparfunc.h"

namespace nimbora {

void ReplaceFirstIn(std::string& text, std::string_view pattern, std::string_view replacement) {
    if (text.empty() || pattern.empty()) {
        return;
    }
    const std::size_t at = text.find(pattern);
    if (at != std::string::npos) {
        text.replace(at, pattern.size(), replacement);
    }
}

void ReplaceAllIn(std::string& text, std::string_view pattern, std::string_view replacement) {
    // An empty pattern matches at every position without moving the search on, so the loop below
    // would never end.
    if (text.empty() || pattern.empty()) {
        return;
    }
    std::size_t at = text.find(pattern);
    if (at == std::string::npos) {
        return;
    }
    // Built anew rather than replaced in place, which would move the tail once per hit.
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    while (at != std::string::npos) {
        out.append(text, from, at - from);
        out.append(replacement);
        // Hits never overlap: replacing "aa" by "b" in "aaa" gives "ba".
        from = at + pattern.size();
        at = text.find(pattern, from);
    }
    // After a hit at the very end, from equals the text's size, which append accepts and adds
    // nothing.
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

std::string ReplaceFirst(std::string_view text, std::string_view pattern,
                         std::string_view replacement) {
    std::string out(text);
    ReplaceFirstIn(out, pattern, replacement);
    return out;
}

std::string ReplaceAll(std::string_view text, std::string_view pattern,
                       std::string_view replacement) {
    std::string out(text);
    ReplaceAllIn(out, pattern, replacement);
    return out;
}

} // namespace nimbora
