#pragma once
// The reversible scrambling of the proxy password that the store keeps.
//
// Threads: any thread; no shared state.

#include <string>
#include <string_view>

namespace nimbora {

// Each byte is combined by exclusive or with this control character. No typed password
// holds it, so no scrambled byte is zero and the result survives zero-terminated texts.
inline constexpr unsigned char kScrambleByte = 0x1F;

// Scrambles or unscrambles (the same operation); the result has the same length.
std::string ScramblePassword(std::string_view text);

} // namespace nimbora
