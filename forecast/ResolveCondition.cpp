#include "forecast/ResolveCondition.h"

namespace nimbora {

void ResolveCondition(std::int32_t precipitation, std::int32_t cloudiness, std::uint8_t& icon,
                      std::uint8_t& condition) {
    switch (precipitation) {
    case 4: // rain
    case 5: // showers
        if (cloudiness == 2 || cloudiness == 3) {
            icon = static_cast<std::uint8_t>(cloudiness + 2);
            condition = icon;
        }
        break;
    case 6: // snow
    case 7:
        if (cloudiness == 2 || cloudiness == 3) {
            icon = static_cast<std::uint8_t>(cloudiness + 4);
        }
        condition = 6;
        break;
    case 8: // thunderstorm
        icon = 8;
        condition = 8;
        break;
    case 9: // no data
        icon = 9;
        break;
    case 10: // no precipitation: the cloudiness alone
        if (cloudiness >= 0 && cloudiness <= 3) {
            icon = static_cast<std::uint8_t>(cloudiness);
        }
        // The byte wraps: modulo 256 of the two's complement sum.
        condition = static_cast<std::uint8_t>(condition + static_cast<std::uint32_t>(cloudiness));
        break;
    default:
        break;
    }
}

} // namespace nimbora
