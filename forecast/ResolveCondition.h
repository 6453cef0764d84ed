#pragma once
// The icon and condition text of a period, derived from precipitation and cloudiness.
//
// Threads: any thread; pure functions.

#include <cstdint>

namespace nimbora {

// Sets icon and condition as far as the precipitation's rule, refined by the cloudiness,
// decides them; values no rule sets keep what they had.
void ResolveCondition(std::int32_t precipitation, std::int32_t cloudiness, std::uint8_t& icon,
                      std::uint8_t& condition);

} // namespace nimbora
