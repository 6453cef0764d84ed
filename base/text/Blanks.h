#pragma once
// Spaces and tabs around a text, as HTTP header values, list items and typed settings have
// them. Threads: any thread.

#include <string_view>

namespace nimbora::text {

inline std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace nimbora::text
