/*
 * Sorts weather codes into kinds of sky and boils the codes of several hours down to one. SkyOf
 * holds the only table of codes; Weight ranks a code by the kind SkyOf gives it, and
 * RepresentativeCode compares these weights. The result for several hours is again a code, not a
 * kind, so it can be passed to SkyOf.
 */
#include "feeds/pages/SkyCondition.h"

#include <array>

namespace nimbora::feeds {
namespace {

// How much a code weighs when several hours are told as one: storms over snow over rain
// over drizzle; 0 for the codes without precipitation.
int Weight(int code) {
    // SkyOf is called without a cloud cover, so a code outside its table is Unknown and weighs 0.
    switch (SkyOf(code)) {
    case Sky::Thunderstorm:
        return 6;
    case Sky::Snow:
    case Sky::SnowShowers:
        return 5;
    case Sky::FreezingRain:
        return 4;
    case Sky::Rain:
    case Sky::RainShowers:
        return 3;
    case Sky::Drizzle:
        return 2;
    default:
        return 0;
    }
}

} // namespace

Sky SkyOf(std::optional<int> weatherCode, std::optional<double> cloudCover) {
    if (weatherCode) {
        switch (*weatherCode) {
        case 0:
            return Sky::Clear;
        case 1:
            return Sky::MainlyClear;
        case 2:
            return Sky::PartlyCloudy;
        case 3:
            return Sky::Overcast;
        case 45:
        case 48:
            return Sky::Fog;
        case 51:
        case 53:
        case 55:
            return Sky::Drizzle;
        case 56:
        case 57:
        case 66:
        case 67:
            return Sky::FreezingRain;
        case 61:
        case 63:
        case 65:
            return Sky::Rain;
        case 71:
        case 73:
        case 75:
        case 77:
            return Sky::Snow;
        case 80:
        case 81:
        case 82:
            return Sky::RainShowers;
        case 85:
        case 86:
            return Sky::SnowShowers;
        case 95:
        case 96:
        case 99:
            return Sky::Thunderstorm;
        default:
            break;
        }
    }
    if (!cloudCover) {
        return Sky::Unknown;
    }
    // The lower end of each range belongs to it: a cover of 20 is MainlyClear, 50 is PartlyCloudy,
    // 85 is Overcast.
    if (*cloudCover < 20) {
        return Sky::Clear;
    }
    if (*cloudCover < 50) {
        return Sky::MainlyClear;
    }
    return *cloudCover < 85 ? Sky::PartlyCloudy : Sky::Overcast;
}

std::optional<int> RepresentativeCode(std::span<const std::optional<int>> codes) {
    std::optional<int> heaviest;
    int fogHours = 0;
    int hours = 0;
    std::array<int, 4> cloudHours{}; // codes 0 to 3
    for (const auto& code : codes) {
        if (!code) {
            continue;
        }
        // Hours without a code are not counted, so the share of fog below is taken of the known
        // hours alone.
        ++hours;
        const int weight = Weight(*code);
        // At equal weight the higher code wins, which makes the result independent of the order of
        // the hours: 61 and 65 give 65, and 65 and 80 give 80.
        if (weight > 0 && (!heaviest || weight > Weight(*heaviest) ||
                           (weight == Weight(*heaviest) && *code > *heaviest))) {
            heaviest = *code;
        }
        if (SkyOf(*code) == Sky::Fog) {
            ++fogHours;
        } else if (*code >= 0 && *code <= 3) {
            ++cloudHours[static_cast<std::size_t>(*code)];
        }
    }
    if (heaviest) {
        return heaviest;
    }
    // Must come before the fog test, which 0 hours would pass, since 0 >= 0.
    if (hours == 0) {
        return std::nullopt;
    }
    // Multiplying avoids a rounded division: 2 hours of 6 are enough, 1 of 4 is not. The answer is
    // 45 even if the hours had 48.
    if (fogHours * 3 >= hours) {
        return 45;
    }
    std::optional<int> first;
    for (const auto& code : codes) {
        if (code && !first) {
            first = code;
        }
    }
    // Without this exit the loop below would see only ties at 0 and end at 3, an overcast sky.
    if (cloudHours[0] + cloudHours[1] + cloudHours[2] + cloudHours[3] == 0) {
        return first; // only codes WMO does not define for present weather
    }
    int most = 0;
    for (int c = 1; c < 4; ++c) {
        // The >= gives a tie to the cloudier code: with three hours of 0 and three of 3 the result
        // is 3.
        if (cloudHours[static_cast<std::size_t>(c)] >= cloudHours[static_cast<std::size_t>(most)]) {
            most = c;
        }
    }
    return most;
}

} // namespace nimbora::feeds
