/*
 * Parses JSON text within a size and nesting limit, and reads single members out of the result
 * without throwing. ParseBoundedJson scans the brackets before the parser builds anything, and the
 * readers then answer nothing for a missing key, another kind or a value that is no object.
 */
#include "feeds/json/BoundedJson.h"

#include <cmath>

namespace nimbora::feeds {
namespace {

// The deepest nesting of arrays and objects, counted outside strings; -1 when the brackets
// do not pair up on the way (the parser rejects such text anyway).
int NestingDepth(std::string_view text, int stopAbove) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so that the quote in "a\"[" does not end the string
                // and its bracket is not counted.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // One level too many settles the answer, so the rest of the text is not scanned.
            if (deepest > stopAbove) {
                return deepest;
            }
        } else if (c == ']' || c == '}') {
            if (--depth < 0) {
                return -1;
            }
        }
    }
    return deepest;
}

} // namespace

std::optional<nlohmann::json> ParseBoundedJson(std::string_view text, int maxDepth,
                                               std::size_t maxBytes) {
    // The length is checked first, as it costs no scan.
    if (text.size() > maxBytes) {
        return std::nullopt;
    }
    const int depth = NestingDepth(text, maxDepth);
    if (depth < 0 || depth > maxDepth) {
        return std::nullopt;
    }
    // With exceptions turned off, bad text comes back as a discarded value, which must be tested
    // before use.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> NumberAt(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) {
        return std::nullopt;
    }
    const double value = it->get<double>();
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> IntegerAt(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto it = object.find(key);
    // Takes numbers written as integers only: 3 is read, 3.0 is a floating-point value and gives
    // nothing.
    if (it == object.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    return it->get<std::int64_t>();
}

std::optional<std::string> StringAt(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}

} // namespace nimbora::feeds
