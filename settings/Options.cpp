/*
 * Derives per-slot store keys; slot 1, or anything below it, adds no number.
 */
#include "settings/Options.h"

namespace nimbora {

std::string KeyName(std::string_view base, std::int32_t slot) {
    std::string key(base);
    if (slot > 1) {
        key += std::to_string(slot);
    }
    return key;
}

} // namespace nimbora
