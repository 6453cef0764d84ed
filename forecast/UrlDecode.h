#pragma once
// Decoding of the feed's URL-encoded town names.
//
// Threads: any thread; no shared state.

#include <stdexcept>
#include <string>
#include <string_view>

namespace nimbora {

// A bad escape in a URL-encoded text; what() is the message shown to the user.
class UrlDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "+" becomes a blank, "%%" one "%", "%XX" the byte of hexadecimal XX; everything else is
// copied. Reading stops at the first byte 0. Throws UrlDecodeError at the first "%" that
// is not followed by two characters, or by two that are not both hexadecimal digits.
std::string UrlDecode(std::string_view text);

} // namespace nimbora
