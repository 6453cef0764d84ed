// The desktop's pointer as the plug-in sees it: drags that move the window and end once,
// clicks and double-clicks, hover and leave, and clicks through ghost windows. Input comes
// from xdotool through the X server, as a user's would.

#include "tests/shell/backends/gtk/DesktopTest.h"

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

class DesktopInput : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        picture_ = Folder().File("edge.png");
        WriteEdgePicture(picture_);
    }
    std::string picture_;
};

TEST_P(DesktopInput, ADragMovesTheWindowAndEndsTheMoveOnce) {
    const HWND free = MakeWindow(200, 400, 1, VWF_STANDARD, picture_);
    const HWND locked = MakeWindow(600, 400, 1, VWF_STANDARD | VWF_LOCKED, picture_);
    const unsigned long freeXid = MappedXid(free);
    ASSERT_NE(freeXid, 0u);
    ASSERT_NE(MappedXid(locked), 0u);

    Xdotool({"mousemove", "--sync", "230", "430", "mousedown", "1"});
    for (int step = 1; step <= 5; ++step) {
        Xdotool({"mousemove", "--sync", std::to_string(230 + 6 * step),
                 std::to_string(430 + 4 * step)});
        Pump();
    }
    Xdotool({"mouseup", "1"});
    ASSERT_TRUE(WaitFor([&] { return Got(free, WM_EXITSIZEMOVE); }));
    RECT rect{};
    GetWindowRect(free, &rect);
    EXPECT_EQ(rect.left, 230);
    EXPECT_EQ(rect.top, 420);
    EXPECT_TRUE(WaitFor([&] {
        const std::optional<XRect> g = Desktop().Geometry(freeXid);
        return g && g->X == 230 && g->Y == 420;
    }));

    // The locked window takes the same gesture as a press and a release.
    Xdotool({"mousemove", "--sync", "630", "430", "mousedown", "1", "mousemove", "--sync", "660",
             "450", "mouseup", "1"});
    ASSERT_TRUE(WaitFor([&] { return Got(locked, WM_LBUTTONUP); }));
    GetWindowRect(locked, &rect);
    EXPECT_EQ(rect.left, 600);
    EXPECT_EQ(rect.top, 400);

    EXPECT_EQ(Count(free, WM_LBUTTONDOWN), 1);
    EXPECT_EQ(Count(free, WM_ENTERSIZEMOVE), 1);
    EXPECT_EQ(Count(free, WM_EXITSIZEMOVE), 1);
    EXPECT_EQ(Count(free, WM_LBUTTONUP), 0);
    EXPECT_EQ(Count(locked, WM_ENTERSIZEMOVE), 0);
    EXPECT_EQ(Count(locked, WM_EXITSIZEMOVE), 0);
}

// A hand moving fast: pressed 20 px above the lower edge, the first motion (30 right, 20
// down) already lies outside the window, the next ones go far and one off the screen's edge,
// and the release comes before the window could catch up. The window follows every motion
// with the grab point kept; a locked window under the same gesture never moves.
TEST_P(DesktopInput, AFastDragFollowsThePointerFromTheFirstMotionToTheRelease) {
    const HWND free = MakeWindow(200, 400, 1, VWF_STANDARD, picture_);
    const HWND locked = MakeWindow(700, 400, 1, VWF_STANDARD | VWF_LOCKED, picture_);
    const unsigned long freeXid = MappedXid(free);
    const unsigned long lockedXid = MappedXid(locked);
    ASSERT_NE(freeXid, 0u);
    ASSERT_NE(lockedXid, 0u);
    const auto placedAt = [&](HWND window, unsigned long xid, int x, int y) {
        RECT rect{};
        GetWindowRect(window, &rect);
        const std::optional<XRect> g = Desktop().Geometry(xid);
        return rect.left == x && rect.top == y && g && g->X == x && g->Y == y;
    };

    // Grab point (30, 60) of the window.
    Xdotool({"mousemove", "--sync", "230", "460", "mousedown", "1", "mousemove_relative", "--",
             "30", "20"});
    EXPECT_TRUE(WaitFor([&] { return placedAt(free, freeXid, 230, 420); }))
        << "the first motion, outside the window, moves it";
    Xdotool({"mousemove", "--sync", "420", "300", "mousemove", "--sync", "1279", "200"});
    EXPECT_TRUE(WaitFor([&] { return placedAt(free, freeXid, 1249, 140); }))
        << "past the screen's edge";
    Xdotool(
        {"mousemove", "--sync", "900", "650", "mousemove", "--sync", "640", "700", "mouseup", "1"});
    ASSERT_TRUE(WaitFor([&] { return Got(free, WM_EXITSIZEMOVE); }));
    EXPECT_TRUE(WaitFor([&] { return placedAt(free, freeXid, 610, 640); }));
    EXPECT_EQ(Count(free, WM_ENTERSIZEMOVE), 1);
    EXPECT_EQ(Count(free, WM_EXITSIZEMOVE), 1);
    EXPECT_EQ(Count(free, WM_LBUTTONUP), 0);

    Xdotool({"mousemove", "--sync", "730", "460", "mousedown", "1", "mousemove", "--sync", "760",
             "480", "mousemove", "--sync", "1000", "200", "mouseup", "1"});
    ASSERT_TRUE(WaitFor([&] { return Got(locked, WM_LBUTTONUP); }));
    EXPECT_TRUE(placedAt(locked, lockedXid, 700, 400));
    EXPECT_EQ(Count(locked, WM_ENTERSIZEMOVE), 0);
    EXPECT_EQ(Count(locked, WM_EXITSIZEMOVE), 0);
}

TEST_P(DesktopInput, ClicksDoubleClicksAndRightClicksArriveInClientCoordinates) {
    const HWND window = MakeWindow(300, 200, 1, VWF_STANDARD, picture_);
    ASSERT_NE(MappedXid(window), 0u);
    Xdotool({"mousemove", "--sync", "320", "230", "click", "--repeat", "2", "--delay", "80", "1"});
    ASSERT_TRUE(WaitFor([&] { return Count(window, WM_LBUTTONUP) == 2; }));
    Xdotool({"click", "3"});
    ASSERT_TRUE(WaitFor([&] { return Got(window, WM_RBUTTONUP); }));

    std::vector<UINT> buttons;
    for (const Message& m : Received()) {
        if (m.Window == window && m.Message != WM_MOUSEMOVE) {
            buttons.push_back(m.Message);
        }
        if (m.Message == WM_LBUTTONDBLCLK) {
            EXPECT_EQ(m.LParam, PointParam({20, 30}));
        }
    }
    EXPECT_EQ(buttons, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                          WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}));
}

TEST_P(DesktopInput, HoverAfterTheCursorRestsAndOneLeaveWhenItGoes) {
    const HWND window = MakeWindow(300, 200, 1, VWF_STANDARD, picture_);
    ASSERT_NE(MappedXid(window), 0u);
    bool tracking = false;
    OnMessage() = [&](const Message& m) {
        if (m.Message == WM_MOUSEMOVE && !tracking) {
            tracking = true;
            TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m.Window,
                                    HOVER_DEFAULT};
            TrackMouseEvent(&request);
        } else if (m.Message == WM_MOUSEHOVER) {
            TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m.Window, 0};
            TrackMouseEvent(&request);
        }
    };
    Xdotool({"mousemove", "--sync", "340", "240"});
    ASSERT_TRUE(WaitFor([&] { return Got(window, WM_MOUSEHOVER); }));
    Xdotool({"mousemove", "--sync", "900", "700"});
    ASSERT_TRUE(WaitFor([&] { return Got(window, WM_MOUSELEAVE); }));
    // Back in: the next move is the proof that nothing more was on its way.
    Received().clear();
    Xdotool({"mousemove", "--sync", "350", "250"});
    ASSERT_TRUE(WaitFor([&] { return Got(window, WM_MOUSEMOVE); }));
    EXPECT_EQ(Count(window, WM_MOUSELEAVE), 0);
    EXPECT_EQ(Count(window, WM_MOUSEHOVER), 0);
}

TEST_P(DesktopInput, AClickPassesThroughAGhostToTheWindowBelow) {
    const HWND below = MakeWindow(500, 300, 1, VWF_STANDARD, picture_);
    const HWND ghost = MakeWindow(500, 300, 2, VWF_STANDARD | VWF_GHOST, picture_);
    ASSERT_NE(MappedXid(below), 0u);
    ASSERT_NE(MappedXid(ghost), 0u);
    Xdotool({"mousemove", "--sync", "530", "340", "click", "1"});
    ASSERT_TRUE(WaitFor([&] { return Got(below, WM_LBUTTONUP); }));
    EXPECT_EQ(Count(ghost, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(Count(ghost, WM_MOUSEMOVE), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, DesktopInput,
                         ::testing::Values(DesktopKind::Xcb, DesktopKind::Gtk), KindName);

} // namespace
} // namespace nimbora::test
