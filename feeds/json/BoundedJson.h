#pragma once
// JSON text read only when it is whole and shallow: a provider's answer or a cache file is
// small and flat, so anything deeper than a few levels is junk that would only cost stack
// and memory. Pure functions: any thread.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace nimbora::feeds {

// The parsed value, or nothing for text that is not one whole JSON value, that nests arrays
// and objects deeper than maxDepth, or that is longer than maxBytes.
std::optional<nlohmann::json> ParseBoundedJson(std::string_view text, int maxDepth = 8,
                                               std::size_t maxBytes = 8 * 1024 * 1024);

// Small readers that never throw: the value when it is there with the right kind.
std::optional<double> NumberAt(const nlohmann::json& object, const char* key);
std::optional<std::int64_t> IntegerAt(const nlohmann::json& object, const char* key);
std::optional<std::string> StringAt(const nlohmann::json& object, const char* key);

} // namespace nimbora::feeds
