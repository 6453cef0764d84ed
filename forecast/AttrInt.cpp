/*
 * Moves one index past blanks, sign and base prefix, then gathers digits into a 64-bit value
 * checked against a limit set by base and sign. Failure and a genuine "-1" give the same result.
 */
#include "forecast/AttrInt.h"

#include "base/text/Hex.h"

namespace nimbora {
namespace {

int DigitValue(char c, int base) {
    const int v = text::HexValue(c);
    return v >= 0 && v < base ? v : -1;
}

} // namespace

std::int32_t AttrTextToInt(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // No digits left: the text was empty, blank, or only a sign or prefix, such as "-" or "0x".
    if (i == n) {
        return -1;
    }
    // Decimal keeps the signed range; hexadecimal may use all 32 bits.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    std::uint64_t value = 0;
    for (; i < n; ++i) {
        const int d = DigitValue(text[i], base);
        if (d < 0) {
            return -1;
        }
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
        // Checked after each digit, so value stays below 2^36 and cannot wrap 64 bits.
        if (value > limit) {
            return -1;
        }
    }
    auto bits = static_cast<std::uint32_t>(value);
    if (negative) {
        // Unsigned negation also covers "-2147483648", where 0x80000000 maps to itself.
        bits = 0u - bits;
    }
    return static_cast<std::int32_t>(bits);
}

} // namespace nimbora
