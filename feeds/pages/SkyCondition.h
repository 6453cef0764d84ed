#pragma once
// What the sky does, in the few kinds a page draws an icon and writes a word for, from the
// provider's WMO weather codes. Pure functions: any thread may call them.

#include <optional>
#include <span>

namespace nimbora::feeds {

enum class Sky {
    Clear,
    MainlyClear,
    PartlyCloudy,
    Overcast,
    Fog,
    Drizzle,
    Rain,
    FreezingRain,
    Snow,
    RainShowers,
    SnowShowers,
    Thunderstorm,
    Unknown,
};

// The kind of a WMO code (0 clear ... 99 thunderstorm with hail); without a code, or with one
// that WMO does not define for present weather, the cloud cover decides, and without that
// the sky is Unknown.
Sky SkyOf(std::optional<int> weatherCode, std::optional<double> cloudCover = std::nullopt);

// The one code that stands for several hours: the weightiest precipitation or storm of any
// hour; else fog when it lasts a third of the hours; else the cloudiness that most hours
// have. Empty when no hour has a code.
std::optional<int> RepresentativeCode(std::span<const std::optional<int>> codes);

} // namespace nimbora::feeds
