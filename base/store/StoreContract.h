#pragma once
// What the plug-in and the shell agree on about the plug-in's store, written once for both:
// how long its texts may be, and how the proxy password is kept.
//
// The plug-in reads texts into buffers of the limit plus a terminating zero; the shell
// refuses longer values before they reach the store. The password is never kept in clear:
// its own key holds the mark (a text that begins with "*"; "***" is written) and the key
// kScrambledPasswordKey holds the password with each byte combined by exclusive or with
// kScrambleByte.
//
// Threads: constants and a pure function; any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace nimbora::store {

// Longest texts, in bytes, the terminating zero not counted: paths (pictures, the icon
// folder), other texts (the templates, the detail address) and the proxy's rows (address,
// user name, password).
inline constexpr std::size_t kMaxPathBytes = 260;
inline constexpr std::size_t kMaxTextBytes = 200;
inline constexpr std::size_t kMaxProxyTextBytes = 100;

// The settings row of the proxy password, and the key beside it that holds it scrambled.
inline constexpr std::string_view kPasswordKey = "ProxyPassword";
inline constexpr std::string_view kScrambledPasswordKey = "Hash";
// What the password's own key holds once the password is kept scrambled; a stored value
// that begins with kPasswordMarkPrefix is never a typed password.
inline constexpr std::string_view kPasswordMark = "***";
inline constexpr char kPasswordMarkPrefix = '*';

// Each byte of the password is combined by exclusive or with this control character. No
// typed password holds it, so no scrambled byte is zero and the result survives
// zero-terminated texts.
inline constexpr unsigned char kScrambleByte = 0x1F;

// Scrambles or unscrambles (the same operation); the result has the same length.
inline std::string ScramblePassword(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        ch = static_cast<char>(static_cast<unsigned char>(ch) ^ kScrambleByte);
    }
    return out;
}

} // namespace nimbora::store
