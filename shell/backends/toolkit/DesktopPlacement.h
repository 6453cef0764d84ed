#pragma once
// Pure decisions of the desktop backends, kept apart from GTK so that they can be tested
// without a display: how a window's Transparent setting becomes its opacity, and where a
// window goes whose saved place lies off every monitor.
//
// Threads: any; no state.

#include "host/SystemServices.h"

#include <vector>

namespace nimbora::shell {

// Transparent is a percentage of transparency: 0 opaque, 100 clear. Values outside 0..100
// are clamped, and the opacity never goes below kMinOpacity so that a widget cannot become
// invisible (and so impossible to find and drag back) by its setting alone.
constexpr double kMinOpacity = 0.1;
double OpacityForTransparent(int transparent);

// How much of a window must lie on a monitor to count as on it.
constexpr int kMinVisibleSide = 16;

// The window's top-left corner: unchanged when at least kMinVisibleSide × kMinVisibleSide
// of it lies on one of the monitors (or there are none); otherwise moved onto the nearest
// monitor, wholly inside it where it fits, else with its top-left corner at the monitor's.
POINT PlaceOnMonitors(RECT window, const std::vector<RECT>& monitors);

// Where a window goes when every surface lives on one output (Wayland's layer shell):
// positions stay in the layout of all outputs, as the store keeps them, and a window goes on
// the output that holds its top-left corner; when none does, on the one it overlaps most,
// else the nearest. Its margins are its corner less that output's; they may be negative (a
// window reaching over its output's left or top edge). Index -1 when there is no output.
struct OutputPlace {
    int Output = -1;
    POINT Margins{};
};
OutputPlace PlaceOnOutput(RECT window, const std::vector<RECT>& outputs);

} // namespace nimbora::shell
