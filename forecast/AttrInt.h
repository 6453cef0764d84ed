#pragma once
// Conversion of a feed attribute value to a number.
//
// Threads: any thread; pure functions.

#include <cstdint>
#include <string_view>

namespace nimbora {

// Accepts leading blanks, one optional sign, then either decimal digits with a value in
// the signed 32-bit range or a hexadecimal number introduced by "$", "x", "X", "0x" or "0X"
// of at most 32 bits (taken as the bit pattern, so "$FFFFFFFF" is -1), up to the end of
// the text. Anything else, overflow included, gives -1.
std::int32_t AttrTextToInt(std::string_view text);

// AttrTextToInt with the usual feed value (an optional "-" and at most nine digits) read
// in place, which the reader does 72 times per feed.
inline std::int32_t AttrTextToIntFast(std::string_view text) {
    const std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() > sign && text.size() - sign <= 9) {
        std::int32_t value = 0;
        std::size_t i = sign;
        for (; i < text.size(); ++i) {
            const auto digit = static_cast<unsigned>(text[i] - '0');
            if (digit > 9) {
                break;
            }
            value = value * 10 + static_cast<std::int32_t>(digit);
        }
        if (i == text.size()) {
            return sign != 0 ? -value : value;
        }
    }
    return AttrTextToInt(text);
}

} // namespace nimbora
