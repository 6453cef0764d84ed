#pragma once
// Hexadecimal digits, as the escapes of URLs, of the store's key file and of the terminal
// write them.
//
// Threads: pure functions; any thread.

namespace nimbora::text {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// The value of a hexadecimal digit of either case, or -1.
constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace nimbora::text
