// Pure decisions of the desktop backends: opacity from Transparent and the rescue of windows
// saved off every monitor.

#include "shell/backends/toolkit/DesktopPlacement.h"

#include <gtest/gtest.h>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

TEST(Placement, TransparentIsAPercentageWithAFloorOfOpacity) {
    const struct {
        int Transparent;
        double Opacity;
    } cases[] = {{0, 1.0},           {25, 0.75},         {50, 0.5},
                 {90, kMinOpacity},  {100, kMinOpacity}, {-5, 1.0},
                 {255, kMinOpacity}, {INT32_MIN, 1.0},   {INT32_MAX, kMinOpacity}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(OpacityForTransparent(c.Transparent), c.Opacity) << c.Transparent;
    }
}

TEST(Placement, WindowsOffEveryMonitorComeBackOntoTheNearest) {
    // Two monitors side by side, the right one lower and smaller.
    const std::vector<RECT> monitors{{0, 0, 1920, 1080}, {1920, 200, 3200, 1224}};
    const struct {
        RECT Window;
        POINT Expected;
        const char* What;
    } cases[] = {
        {{100, 50, 260, 140}, {100, 50}, "on the first monitor"},
        {{1900, 100, 2060, 190}, {1900, 100}, "across both"},
        {{-144, 10, 16, 100}, {-144, 10}, "just 16 pixels on screen"},
        {{-150, 10, 10, 100}, {0, 10}, "10 pixels on screen: pulled in"},
        {{5000, 500, 5160, 590}, {3040, 500}, "beyond a monitor removed on the right"},
        {{2000, 60, 2160, 150}, {2000, 200}, "just above the lower monitor"},
        {{2000, 0, 2160, 90}, {1760, 0}, "nearer the first monitor"},
        {{-3000, -3000, -2840, -2910}, {0, 0}, "far up and left"},
        {{100, 5000, 260, 5090}, {100, 990}, "far down"},
        {{4000, 300, 8000, 2300}, {1920, 200}, "larger than the monitor: its corner"},
        {{-100, -100, -100, -100}, {0, 0}, "zero size"},
    };
    for (const auto& c : cases) {
        const POINT p = PlaceOnMonitors(c.Window, monitors);
        EXPECT_EQ(p.x, c.Expected.x) << c.What;
        EXPECT_EQ(p.y, c.Expected.y) << c.What;
    }
    // No monitor known: the window stays where it was asked to be.
    const POINT kept = PlaceOnMonitors({-5000, 0, -4900, 50}, {});
    EXPECT_EQ(kept.x, -5000);
}

// Layer-shell windows live on one output each: positions stay in the layout of all outputs,
// and the output is the one holding the window's corner, else the one it overlaps most,
// else the nearest, with margins from that output's corner.
TEST(Placement, AWindowGoesOnTheOutputHoldingItsCornerWithMarginsFromThatOutput) {
    const std::vector<RECT> outputs{{0, 0, 1280, 800}, {1280, -100, 2080, 500}};
    const struct {
        RECT Window;
        int Output;
        POINT Margins;
        const char* What;
    } cases[] = {
        {{100, 50, 220, 130}, 0, {100, 50}, "on the first"},
        {{1400, 100, 1520, 180}, 1, {120, 200}, "on the second, above the first's top"},
        {{1200, 100, 1320, 180}, 0, {1200, 100}, "across both: the corner's output"},
        {{1250, -90, 1370, -10}, 1, {-30, 10}, "corner off both: the one it overlaps most"},
        {{-50, -20, 70, 60}, 0, {-50, -20}, "over the first's corner"},
        {{3000, 900, 3120, 980}, 1, {1720, 1000}, "off every output: the nearest"},
        {{1280, 0, 1280, 0}, 1, {0, 100}, "zero size at the second's edge"},
    };
    for (const auto& c : cases) {
        const OutputPlace place = PlaceOnOutput(c.Window, outputs);
        EXPECT_EQ(place.Output, c.Output) << c.What;
        EXPECT_EQ(place.Margins.x, c.Margins.x) << c.What;
        EXPECT_EQ(place.Margins.y, c.Margins.y) << c.What;
    }
    EXPECT_EQ(PlaceOnOutput({0, 0, 10, 10}, {}).Output, -1);
    // Far out: margins saturate instead of wrapping.
    const OutputPlace far = PlaceOnOutput({INT32_MAX - 10, 0, INT32_MAX, 10}, {{-100, 0, 0, 10}});
    EXPECT_EQ(far.Margins.x, INT32_MAX);
}

} // namespace
} // namespace nimbora::test
