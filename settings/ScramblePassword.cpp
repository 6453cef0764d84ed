/*
 * Toggles the same bits in every byte: 0x61 becomes 0x7E, then 0x61 again.
 */
#include "settings/ScramblePassword.h"

namespace nimbora {

std::string ScramblePassword(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        ch = static_cast<char>(static_cast<unsigned char>(ch) ^ kScrambleByte);
    }
    return out;
}

} // namespace nimbora
