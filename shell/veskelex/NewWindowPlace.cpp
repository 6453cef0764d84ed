#include "shell/veskelex/NewWindowPlace.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace nimbora::shell {
namespace {

using I64 = std::int64_t;

// A rectangle in 64 bits, so that nothing a desktop or a store says can overflow.
struct Box {
    I64 Left = 0;
    I64 Top = 0;
    I64 Right = 0;
    I64 Bottom = 0;
};

Box BoxOf(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

I64 Width(const Box& b) {
    return std::max<I64>(0, b.Right - b.Left);
}
I64 Height(const Box& b) {
    return std::max<I64>(0, b.Bottom - b.Top);
}

Box Intersection(const Box& a, const Box& b) {
    return {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
}

bool Overlaps(const Box& a, const Box& b) {
    return Width(Intersection(a, b)) > 0 && Height(Intersection(a, b)) > 0;
}

RECT RectOf(const Box& b) {
    const auto cut = [](I64 v) {
        return static_cast<LONG>(std::clamp<I64>(v, INT32_MIN, INT32_MAX));
    };
    return {cut(b.Left), cut(b.Top), cut(b.Right), cut(b.Bottom)};
}

// A work area narrower or lower than this cannot take even a small window.
constexpr I64 kMinAreaSide = 32;
// How far each window without a free place is set off from the one before.
constexpr I64 kCascadeStep = 24;

} // namespace

RECT AreaForNewWindows(const DesktopArea& desktop) {
    if (desktop.Monitors.empty()) {
        return kFallbackArea;
    }
    const Box work = BoxOf(desktop.Work);
    Box best{};
    I64 most = 0;
    for (const RECT& m : desktop.Monitors) {
        const Box part = Intersection(work, BoxOf(m));
        const I64 area = Width(part) * Height(part);
        if (Width(part) >= kMinAreaSide && Height(part) >= kMinAreaSide && area > most) {
            most = area;
            best = part;
        }
    }
    if (most > 0) {
        return RectOf(best);
    }
    const Box first = BoxOf(desktop.Monitors.front());
    if (Width(first) < kMinAreaSide || Height(first) < kMinAreaSide) {
        return kFallbackArea;
    }
    return desktop.Monitors.front();
}

std::vector<POINT> PlaceNewWindows(const RECT& area, const std::vector<RECT>& taken,
                                   const std::vector<WindowSize>& sizes) {
    const Box space = BoxOf(area);
    // Every standing window keeps a gap around it, so the gap falls out of plain overlap.
    std::vector<Box> blocked;
    for (const RECT& r : taken) {
        const Box b = BoxOf(r);
        if (Width(b) > 0 && Height(b) > 0) {
            blocked.push_back({b.Left - kWindowGap, b.Top - kWindowGap, b.Right + kWindowGap,
                               b.Bottom + kWindowGap});
        }
    }
    std::vector<POINT> places;
    I64 crowded = 0;
    for (const WindowSize& size : sizes) {
        const I64 w = std::max(1, size.Width);
        const I64 h = std::max(1, size.Height);
        // Candidates: the area's corner, and beside and below every blocked box.
        std::vector<std::pair<I64, I64>> corners{{space.Left + kWindowGap, space.Top + kWindowGap}};
        for (const Box& b : blocked) {
            corners.emplace_back(b.Right, b.Top + kWindowGap);
            corners.emplace_back(b.Left + kWindowGap, b.Bottom);
            corners.emplace_back(space.Left + kWindowGap, b.Bottom);
        }
        std::sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) {
            return std::tie(a.second, a.first) < std::tie(b.second, b.first);
        });
        const Box inner{space.Left + kWindowGap, space.Top + kWindowGap, space.Right - kWindowGap,
                        space.Bottom - kWindowGap};
        bool found = false;
        Box chosen{};
        for (const auto& [x, y] : corners) {
            const Box candidate{x, y, x + w, y + h};
            if (candidate.Left < inner.Left || candidate.Top < inner.Top ||
                candidate.Right > inner.Right || candidate.Bottom > inner.Bottom) {
                continue;
            }
            if (std::none_of(blocked.begin(), blocked.end(),
                             [&](const Box& b) { return Overlaps(b, candidate); })) {
                chosen = candidate;
                found = true;
                break;
            }
        }
        if (!found) {
            // No free place: set off from the corner, one step more for each such window,
            // wrapping round within the room the area leaves, so that each stays inside.
            const I64 step = kCascadeStep * ++crowded;
            const I64 roomX = std::max<I64>(0, Width(space) - w);
            const I64 roomY = std::max<I64>(0, Height(space) - h);
            const I64 x = space.Left + step % (roomX + 1);
            const I64 y = space.Top + step % (roomY + 1);
            chosen = {x, y, x + w, y + h};
        }
        blocked.push_back({chosen.Left - kWindowGap, chosen.Top - kWindowGap,
                           chosen.Right + kWindowGap, chosen.Bottom + kWindowGap});
        const RECT r = RectOf(chosen);
        places.push_back({r.left, r.top});
    }
    return places;
}

} // namespace nimbora::shell
