#include "settings/Options.h"

namespace nimbora {

TOptions Options{};
std::array<std::int32_t, kTownSlots> TownIDs{};
std::array<POINT, kTownSlots> WindowPositions{};
bool HoverTracking = false;

std::string KeyName(std::string_view base, std::int32_t slot) {
    std::string key(base);
    if (slot > 1) {
        key += std::to_string(slot);
    }
    return key;
}

void ResetOptions() {
    Options = TOptions{};
    TownIDs = {};
    WindowPositions = {};
    HoverTracking = false;
}

} // namespace nimbora
