#pragma once
// JSON output of byte strings that are not UTF-8 (feed bytes, Windows-1251 texts).
//
// Threads: any thread; no shared state.

#include <string>
#include <string_view>

namespace nimbora {

// A quoted JSON string. Printable ASCII is copied (quote and backslash escaped); every other
// byte becomes \u00XX of its value, so the output is valid JSON whatever the bytes are.
std::string JsonString(std::string_view bytes);

} // namespace nimbora
