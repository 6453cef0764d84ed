#pragma once
// Where new windows go on a desktop: inside the part of the screen that panels leave free,
// side by side, clear of each other and of the windows that stand where their user put them.
// A pure rule, apart from every display: a backend says what the free area is (X11's work
// area, a Wayland output's usable area), and the program places the windows a store holds
// no position for.
//
// Threads: pure functions, any thread.

#include "host/Platform.h"

#include <vector>

namespace nimbora::shell {

// What a desktop tells of its free part: the monitors (outputs) and the area that its panels
// leave, in the same coordinates as window positions. The work area may be empty, or lie
// off every monitor, when the desktop says something odd.
struct DesktopArea {
    std::vector<RECT> Monitors;
    RECT Work{};
};

struct WindowSize {
    int Width = 0;
    int Height = 0;
};

// Space kept between two windows and between a window and the area's edge.
constexpr int kWindowGap = 8;
// The area assumed when the desktop names no monitor at all.
constexpr RECT kFallbackArea{0, 0, 800, 600};

// The area new windows go into: the work area within the monitor it overlaps most; the
// first monitor when the work area is empty, smaller than a window's corner or off every
// monitor; kFallbackArea when there is no monitor.
RECT AreaForNewWindows(const DesktopArea& desktop);

// The top-left corners of windows of the given sizes, in order: each inside `area` where it
// fits, kWindowGap from its edges, the first free place in rows from the top-left, clear of
// `taken` (windows already standing) and of the ones placed before it. A window with no free
// place left is set off from the area's top-left corner a step more than the one before,
// wholly inside the area where it fits, so that none covers another exactly.
std::vector<POINT> PlaceNewWindows(const RECT& area, const std::vector<RECT>& taken,
                                   const std::vector<WindowSize>& sizes);

} // namespace nimbora::shell
