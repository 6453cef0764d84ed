// Where new windows go: the free area of a desktop that says odd things, and places that
// stay inside it, clear of panels and of each other.

#include "shell/veskelex/NewWindowPlace.h"

#include <gtest/gtest.h>

namespace nimbora::shell {
namespace {

// Edges may coincide: a window that ends exactly at the area's right or bottom edge is still
// inside.
bool Inside(const RECT& r, const RECT& area) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right &&
           r.bottom <= area.bottom;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: one ending at
// x 188 and one starting at 188 are apart.
bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Pairs each place with the size at the same index, so `sizes` must be at least as long as
// `places`.
std::vector<RECT> Rects(const std::vector<POINT>& places, const std::vector<WindowSize>& sizes) {
    std::vector<RECT> rects;
    for (std::size_t i = 0; i < places.size(); ++i) {
        rects.push_back(RECT{places[i].x, places[i].y, places[i].x + sizes[i].Width,
                             places[i].y + sizes[i].Height});
    }
    return rects;
}

TEST(NewWindowPlace, TheAreaIsTheWorkAreaOnAMonitorOrASoundFallback) {
    const RECT screen{0, 0, 1280, 800};
    // This monitor starts where the first ends. A work area from 1000 to 2560 thus covers 280 px
    // of the first and all 1280 px of this one, which wins; cut to it, the left edge moves from
    // 1000 to 1280.
    const RECT second{1280, 0, 2560, 1024};
    // Each desktop lists its monitors first, then its work area. An unusable work area falls back
    // to the whole monitor, and only a desktop without a usable monitor gets kFallbackArea.
    struct Case {
        const char* What;
        DesktopArea Desktop;
        RECT Expected;
    } cases[] = {
        {"a top panel of 32 px", {{screen}, {0, 32, 1280, 800}}, {0, 32, 1280, 800}},
        {"no work area said", {{screen}, {}}, screen},
        {"a work area of zero size", {{screen}, {100, 100, 100, 100}}, screen},
        {"an inverted work area", {{screen}, {1280, 800, 0, 0}}, screen},
        {"a work area off every monitor", {{screen}, {5000, 5000, 6000, 6000}}, screen},
        {"a sliver too small for a window", {{screen}, {0, 0, 1280, 4}}, screen},
        {"a work area over two monitors: the larger part",
         {{screen, second}, {1000, 24, 2560, 1000}},
         {1280, 24, 2560, 1000}},
        {"a work area beyond its monitor is cut",
         {{screen}, {-50, 32, 1400, 900}},
         {0, 32, 1280, 800}},
        {"no monitor at all", {{}, {0, 32, 1280, 800}}, kFallbackArea},
        {"a monitor of zero size", {{{0, 0, 0, 0}}, {}}, kFallbackArea},
    };
    for (const Case& c : cases) {
        const RECT got = AreaForNewWindows(c.Desktop);
        EXPECT_EQ(got.left, c.Expected.left) << c.What;
        EXPECT_EQ(got.top, c.Expected.top) << c.What;
        EXPECT_EQ(got.right, c.Expected.right) << c.What;
        EXPECT_EQ(got.bottom, c.Expected.bottom) << c.What;
    }
}

TEST(NewWindowPlace, WindowsGoSideBySideBelowThePanelAndWrapIntoRows) {
    const RECT area{0, 32, 1280, 800};
    const std::vector<WindowSize> sizes(2, WindowSize{180, 95});
    const std::vector<POINT> two = PlaceNewWindows(area, {}, sizes);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].x, kWindowGap);
    EXPECT_EQ(two[0].y, 32 + kWindowGap);
    // One gap lies before the first window and one between the two, so the second starts a gap
    // after the first one's right edge.
    EXPECT_EQ(two[1].x, kWindowGap + 180 + kWindowGap);
    EXPECT_EQ(two[1].y, 32 + kWindowGap);

    // A narrow area takes two a row; the third starts the next row at the left.
    const RECT narrow{0, 0, 400, 600};
    const std::vector<WindowSize> three(3, WindowSize{180, 95});
    const std::vector<POINT> rows = PlaceNewWindows(narrow, {}, three);
    // Three windows of 180 need 540 px even without gaps, more than the 400 there are. The third
    // returns to the left gap, one window height and one gap further down.
    EXPECT_EQ(rows[2].x, kWindowGap);
    EXPECT_EQ(rows[2].y, kWindowGap + 95 + kWindowGap);
}

TEST(NewWindowPlace, AStandingWindowIsNeverCovered) {
    const RECT area{0, 32, 1280, 800};
    // The user's window stands where the first new one would go, and another further right.
    const std::vector<RECT> taken{{8, 40, 188, 135}, {300, 36, 480, 131}};
    const std::vector<WindowSize> sizes(3, WindowSize{180, 95});
    // The two standing windows leave 112 px between them (188 to 300), too little for a width of
    // 180. The checks below ask only for places that are inside and apart, not for exact ones, so
    // they hold for any search order that keeps those rules.
    const std::vector<RECT> placed = Rects(PlaceNewWindows(area, taken, sizes), sizes);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_TRUE(Inside(placed[i], area)) << i;
        for (const RECT& t : taken) {
            EXPECT_FALSE(Overlap(placed[i], t)) << i;
        }
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(Overlap(placed[i], placed[j])) << i << " " << j;
        }
    }
}

TEST(NewWindowPlace, AFullAreaStillKeepsEveryWindowVisibleAndApart) {
    // Room for one window only: the rest are set off from each other, wholly inside.
    const RECT area{0, 0, 250, 150};
    // A second window would need 360 px across or 190 down, so overlap cannot be avoided. To stay
    // inside, a corner has only 0 to 70 across and 0 to 55 down to choose from.
    const std::vector<WindowSize> sizes(5, WindowSize{180, 95});
    const std::vector<POINT> places = PlaceNewWindows(area, {}, sizes);
    const std::vector<RECT> placed = Rects(places, sizes);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_TRUE(Inside(placed[i], area)) << i;
        for (std::size_t j = 0; j < i; ++j) {
            // Two windows may share an x or a y but not both, or one would hide the other
            // completely.
            EXPECT_FALSE(places[i].x == places[j].x && places[i].y == places[j].y) << i << j;
        }
    }
    // A window larger than the whole area goes to its corner.
    const std::vector<POINT> huge = PlaceNewWindows(area, {}, {WindowSize{900, 900}});
    // No gap is kept here: the window starts exactly at the area's left and top, so its own top
    // left part stays in view.
    EXPECT_EQ(huge[0].x, 0);
    EXPECT_EQ(huge[0].y, 0);
}

TEST(NewWindowPlace, StoredPlacesAtTheEndsOfTheRangeDoNotOverflow) {
    const RECT area{0, 0, 1280, 800};
    // Adding a gap to the first rectangle's right edge, or taking one from the second's left,
    // would leave the range of a 32-bit int. Neither rectangle touches the area, so the new window
    // must land as if nothing stood there. The lowest value is written as a subtraction because
    // 2147483648 itself does not fit an int.
    const std::vector<RECT> taken{{2147483000, 2147483000, 2147483647, 2147483647},
                                  {-2147483647 - 1, -2147483647 - 1, -2147483000, -2147483000}};
    const std::vector<WindowSize> sizes{{180, 95}};
    const std::vector<POINT> places = PlaceNewWindows(area, taken, sizes);
    EXPECT_EQ(places[0].x, kWindowGap);
    EXPECT_EQ(places[0].y, kWindowGap);
}

} // namespace
} // namespace nimbora::shell
