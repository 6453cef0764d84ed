#pragma once
// URL encoding ("%XX" escapes) of the feed's town names and of the query values the feed
// service sends to its providers, and the decoding the plug-in's templates apply.
//
// Threads: pure functions; any thread.

#include <stdexcept>
#include <string>
#include <string_view>

namespace nimbora::text {

// How a blank is written: "+" in a form value (the feed's names), "%20" in a query value.
enum class Blank { Plus, Escaped };

// The unreserved characters (letters, digits, "-._~") and those of alsoKeep stay; a blank
// is written as `blank` says; every other byte becomes "%XX" (upper-case digits).
std::string UrlEncode(std::string_view bytes, Blank blank, std::string_view alsoKeep = {});

// A bad escape in a URL-encoded text; what() is the message shown to the user.
class UrlDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "+" becomes a blank, "%%" one "%", "%XX" the byte of hexadecimal XX; everything else is
// copied. Reading stops at the first byte 0. Throws UrlDecodeError at the first "%" that
// is not followed by two characters, or by two that are not both hexadecimal digits.
std::string UrlDecode(std::string_view text);

} // namespace nimbora::text
