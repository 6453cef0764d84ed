#pragma once
// Conversion of a feed attribute value to a number.

#include <cstdint>
#include <string_view>

namespace nimbora {

// Accepts leading blanks, one optional sign, then either decimal digits with a value in
// the signed 32-bit range or a hexadecimal number introduced by "$", "x", "X", "0x" or "0X"
// of at most 32 bits (taken as the bit pattern, so "$FFFFFFFF" is -1), up to the end of
// the text. Anything else, overflow included, gives -1.
std::int32_t AttrTextToInt(std::string_view text);

} // namespace nimbora
