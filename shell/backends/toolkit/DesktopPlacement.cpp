/*
 * Computes opacity and window positions from plain numbers and rectangles. Both placement
 * functions walk the list once, remembering the best candidate so far by index or pointer, and
 * share Overlap and Distance for the comparison. Edges are widened to 64 bits before they are
 * subtracted, since the difference of two coordinates may not fit in their own type. Right and
 * bottom edges are exclusive throughout.
 */
#include "shell/backends/toolkit/DesktopPlacement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace nimbora::shell {

// A setting of 30 gives 0.7; 95 would give 0.05 and is raised to kMinOpacity, 0.1.
double OpacityForTransparent(int transparent) {
    const int clamped = std::clamp(transparent, 0, 100);
    return std::max(kMinOpacity, 1.0 - clamped / 100.0);
}

namespace {

// Length shared by two ranges: 0 to 100 and 80 to 200 share 20. Ranges that lie apart would come
// out negative, hence the floor of 0.
std::int64_t Overlap(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
    return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

// Squared distance between the rectangles (0 when they touch or overlap).
std::int64_t Distance(const RECT& a, const RECT& b) {
    // At most one of the two differences is positive for ordered ranges, depending on which range
    // comes first; both are 0 or less when they touch or overlap.
    const auto gap = [](std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
        return std::max<std::int64_t>({0, b0 - a1, a0 - b1});
    };
    const std::int64_t dx = gap(a.left, a.right, b.left, b.right);
    const std::int64_t dy = gap(a.top, a.bottom, b.top, b.bottom);
    return dx * dx + dy * dy;
}

} // namespace

POINT PlaceOnMonitors(RECT window, const std::vector<RECT>& monitors) {
    const std::int64_t width = std::max<std::int64_t>(0, std::int64_t{window.right} - window.left);
    const std::int64_t height = std::max<std::int64_t>(0, std::int64_t{window.bottom} - window.top);
    // A window narrower than kMinVisibleSide needs only its full width on the monitor: 10 pixels
    // wide needs 10. An empty one counts as 1 pixel, so that the test cannot pass with no overlap
    // at all.
    const std::int64_t needX =
        std::min<std::int64_t>(kMinVisibleSide, std::max<std::int64_t>(1, width));
    const std::int64_t needY =
        std::min<std::int64_t>(kMinVisibleSide, std::max<std::int64_t>(1, height));
    const RECT sized{window.left, window.top,
                     static_cast<LONG>(window.left + std::max<std::int64_t>(1, width)),
                     static_cast<LONG>(window.top + std::max<std::int64_t>(1, height))};
    const RECT* nearest = nullptr;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (const RECT& m : monitors) {
        if (Overlap(sized.left, sized.right, m.left, m.right) >= needX &&
            Overlap(sized.top, sized.bottom, m.top, m.bottom) >= needY) {
            return {window.left, window.top};
        }
        const std::int64_t d = Distance(sized, m);
        // The strict comparison lets the earlier monitor win a tie.
        if (d < best) {
            best = d;
            nearest = &m;
        }
    }
    if (!nearest) {
        return {window.left, window.top};
    }
    const auto fit = [](std::int64_t at, std::int64_t size, std::int64_t lo, std::int64_t hi) {
        // Besides pinning large windows to the corner, this keeps the clamp below valid, whose
        // upper bound must not be less than its lower one. A 300 wide window at 2500 on a monitor
        // from 0 to 1920 moves to 1620.
        if (size >= hi - lo) {
            return lo;
        }
        return std::clamp(at, lo, hi - size);
    };
    return {static_cast<LONG>(fit(window.left, width, nearest->left, nearest->right)),
            static_cast<LONG>(fit(window.top, height, nearest->top, nearest->bottom))};
}

OutputPlace PlaceOnOutput(RECT window, const std::vector<RECT>& outputs) {
    const std::int64_t width = std::max<std::int64_t>(1, std::int64_t{window.right} - window.left);
    const std::int64_t height = std::max<std::int64_t>(1, std::int64_t{window.bottom} - window.top);
    const std::int64_t right = window.left + width;
    const std::int64_t bottom = window.top + height;
    int holding = -1;
    int overlapping = -1;
    int nearest = -1;
    std::int64_t most = 0;
    std::int64_t closest = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const RECT& o = outputs[i];
        const int index = static_cast<int>(i);
        // With outputs from 0 to 1920 and from 1920 to 3840, a corner at 1920 belongs to the
        // second only. If outputs overlap, the first in the list wins.
        if (holding < 0 && window.left >= o.left && window.left < o.right && window.top >= o.top &&
            window.top < o.bottom) {
            holding = index;
        }
        const std::int64_t area = Overlap(window.left, right, o.left, o.right) *
                                  Overlap(window.top, bottom, o.top, o.bottom);
        // Starting from 0, an output that merely touches the window never counts as overlapping.
        if (area > most) {
            most = area;
            overlapping = index;
        }
        // The far edges were computed in 64 bits and are cut to what a RECT can hold.
        const RECT box{
            window.left, window.top,
            static_cast<LONG>(std::min<std::int64_t>(right, std::numeric_limits<LONG>::max())),
            static_cast<LONG>(std::min<std::int64_t>(bottom, std::numeric_limits<LONG>::max()))};
        const std::int64_t d = Distance(box, o);
        if (d < closest) {
            closest = d;
            nearest = index;
        }
    }
    const int chosen = holding >= 0 ? holding : overlapping >= 0 ? overlapping : nearest;
    if (chosen < 0) {
        return {};
    }
    const RECT& o = outputs[static_cast<std::size_t>(chosen)];
    // A corner at 2000 on an output starting at 1920 gets the margin 80; a corner at -50 on one
    // starting at 0 gets -50.
    const auto margin = [](std::int64_t at, std::int64_t origin) {
        return static_cast<LONG>(std::clamp<std::int64_t>(
            at - origin, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
    };
    return {chosen, {margin(window.left, o.left), margin(window.top, o.top)}};
}

} // namespace nimbora::shell
