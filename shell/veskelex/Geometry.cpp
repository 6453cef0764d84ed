/*
 * Moves, builds and clips rectangles from unchecked numbers: offsets, positions and sizes that
 * enter a sum are first bounded to 2^40 either way, the sums are made in 64 bits, and
 * SaturatedLong brings each edge back into a LONG.
 */
#include "shell/veskelex/Geometry.h"

#include <algorithm>
#include <limits>

namespace nimbora::shell {

LONG SaturatedLong(std::int64_t value) {
    return static_cast<LONG>(std::clamp<std::int64_t>(value, std::numeric_limits<LONG>::min(),
                                                      std::numeric_limits<LONG>::max()));
}

namespace {

// Far beyond the 32-bit range, yet small enough that sums of two cannot overflow 64 bits.
std::int64_t Bounded(std::int64_t value) {
    constexpr std::int64_t kFar = std::int64_t{1} << 40;
    return std::clamp(value, -kFar, kFar);
}

} // namespace

// Each edge saturates on its own, so a rectangle pushed past the range shrinks: edges 0 and 100
// moved by 2147483600 become 2147483600 and 2147483647.
RECT Shifted(const RECT& rect, std::int64_t dx, std::int64_t dy) {
    dx = Bounded(dx);
    dy = Bounded(dy);
    return RECT{SaturatedLong(rect.left + dx), SaturatedLong(rect.top + dy),
                SaturatedLong(rect.right + dx), SaturatedLong(rect.bottom + dy)};
}

// A negative width or height counts as 0, so right and bottom never lie before left and top.
RECT AreaAt(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
    x = Bounded(x);
    y = Bounded(y);
    return RECT{SaturatedLong(x), SaturatedLong(y),
                SaturatedLong(x + std::max<std::int64_t>(0, Bounded(width))),
                SaturatedLong(y + std::max<std::int64_t>(0, Bounded(height)))};
}

// Compares without adding, so width and height need no bounding. Edges -10 and 50 on a canvas 40
// wide become 0 and 40.
std::optional<RECT> ClippedTo(const RECT& rect, std::int64_t width, std::int64_t height) {
    const std::int64_t left = std::max<std::int64_t>(rect.left, 0);
    const std::int64_t top = std::max<std::int64_t>(rect.top, 0);
    const std::int64_t right = std::min<std::int64_t>(rect.right, width);
    const std::int64_t bottom = std::min<std::int64_t>(rect.bottom, height);
    if (left >= right || top >= bottom) {
        return std::nullopt;
    }
    // Inside [0, width] × [0, height]; the canvas sides themselves are 32-bit.
    return RECT{SaturatedLong(left), SaturatedLong(top), SaturatedLong(right),
                SaturatedLong(bottom)};
}

} // namespace nimbora::shell
