// Pure decisions of the desktop backends: opacity from Transparent and the rescue of windows
// saved off every monitor.

#include "shell/backends/toolkit/DesktopPlacement.h"

#include <gtest/gtest.h>

namespace nimbora::test {
namespace {

TEST(Placement, TransparentIsAPercentageWithAFloorOfOpacity) {
    const struct {
        int transparent;
        double opacity;
    } cases[] = {{0, 1.0},           {25, 0.75},         {50, 0.5},
                 {90, kMinOpacity},  {100, kMinOpacity}, {-5, 1.0},
                 {255, kMinOpacity}, {INT32_MIN, 1.0},   {INT32_MAX, kMinOpacity}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(OpacityForTransparent(c.transparent), c.opacity) << c.transparent;
    }
}

TEST(Placement, WindowsOffEveryMonitorComeBackOntoTheNearest) {
    // Two monitors side by side, the right one lower and smaller.
    const std::vector<RECT> monitors{{0, 0, 1920, 1080}, {1920, 200, 3200, 1224}};
    const struct {
        RECT window;
        POINT expected;
        const char* what;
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
        const POINT p = PlaceOnMonitors(c.window, monitors);
        EXPECT_EQ(p.x, c.expected.x) << c.what;
        EXPECT_EQ(p.y, c.expected.y) << c.what;
    }
    // No monitor known: the window stays where it was asked to be.
    const POINT kept = PlaceOnMonitors({-5000, 0, -4900, 50}, {});
    EXPECT_EQ(kept.x, -5000);
}

} // namespace
} // namespace nimbora::test
