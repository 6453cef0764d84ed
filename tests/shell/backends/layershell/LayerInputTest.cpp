// The pointer on layer-shell windows as the plug-in sees it: clicks in client coordinates,
// hover and leave, a fast drag that follows by the window's margins without overshooting,
// locked windows that stay, ghosts that let clicks through, windows that hide under the
// pointer, and the context menu as a popup beside the window. Input comes from a pointer
// device of the compositor's, as a user's would.

#include "tests/shell/backends/layershell/LayerTest.h"

#include "shell/veskelex/SkinnedWindow.h"

#include <cstdlib>
#include <thread>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

class LayerInput : public LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        picture_ = Folder().File("edge.png");
        WriteEdgePicture(picture_);
    }
    // The pointer at a point, and the loop run until the window system has heard of it.
    void MoveTo(int x, int y) {
        Pointer().MoveTo(x, y);
        Pump();
    }
    std::string picture_;
};

TEST_F(LayerInput, ClicksDoubleClicksAndRightClicksArriveInClientCoordinates) {
    const HWND window = MakeWindow(300, 200, 1, VWF_STANDARD, picture_);
    ASSERT_TRUE(Mapped(window));
    MoveTo(320, 230);
    Pointer().Click();
    Pointer().Click();
    Pointer().Click(VirtualPointer::kRight);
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

TEST_F(LayerInput, HoverAfterTheCursorRestsAndOneLeaveWhenItGoes) {
    const HWND window = MakeWindow(300, 200, 1, VWF_STANDARD, picture_);
    ASSERT_TRUE(Mapped(window));
    bool tracking = false;
    OnMessage() = [&](const Message& m) {
        if (m.Message == WM_MOUSEMOVE && !tracking) {
            tracking = true;
            TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m.Window,
                                    HOVER_DEFAULT};
            TrackMouseEvent(&request);
        }
    };
    MoveTo(340, 240);
    ASSERT_TRUE(WaitFor([&] { return Got(window, WM_MOUSEHOVER); }));
    MoveTo(900, 700);
    ASSERT_TRUE(WaitFor([&] { return Got(window, WM_MOUSELEAVE); }));
    EXPECT_EQ(Count(window, WM_MOUSELEAVE), 1);
}

// A hand moving fast: pressed 20 px above the lower edge, the first motion (30 right, 20
// down) already lies outside the window, the next ones come before the compositor has moved
// the window for the earlier ones, one goes to the output's edge, and the release comes at
// once. The window follows with the grab point kept and never overshoots; a locked window
// under the same gesture never moves.
TEST_F(LayerInput, AFastDragFollowsThePointerByTheMarginsWithoutOvershooting) {
    const HWND free = MakeWindow(200, 400, 1, VWF_STANDARD, picture_);
    const HWND locked = MakeWindow(700, 400, 1, VWF_STANDARD | VWF_LOCKED, picture_);
    ASSERT_TRUE(Mapped(free));
    ASSERT_TRUE(Mapped(locked));
    const auto placedAt = [&](HWND window, int x, int y) {
        const RECT rect = RectOf(window);
        const auto placement = Backend().PlacementOf(window);
        return rect.left == x && rect.top == y && placement && placement->Margins.x == x &&
               placement->Margins.y == y;
    };

    // Grab point (30, 60) of the window.
    MoveTo(230, 460);
    Pointer().Press();
    MoveTo(260, 480);
    EXPECT_TRUE(WaitFor([&] { return placedAt(free, 230, 420); }))
        << "the first motion, outside the window, moves it";
    // Motions the backend reads in one go, and motions between its moves.
    for (int step = 1; step <= 12; ++step) {
        Pointer().MoveTo(260 + 40 * step, 480 - 15 * step);
        if (step % 3 == 0) {
            Pump();
        }
    }
    EXPECT_TRUE(WaitFor([&] { return placedAt(free, 710, 240); }));
    Pointer().MoveTo(1279, 200);
    Pointer().MoveTo(1400, 150); // beyond the edge: the pointer stays at it
    EXPECT_TRUE(WaitFor([&] { return placedAt(free, 1249, 90); })) << "at the output's edge";
    Pointer().MoveTo(900, 650);
    Pointer().MoveTo(640, 700);
    Pointer().Release();
    ASSERT_TRUE(WaitFor([&] { return Got(free, WM_EXITSIZEMOVE); }));
    EXPECT_TRUE(WaitFor([&] { return placedAt(free, 610, 640); }));
    EXPECT_TRUE(WaitForPixel(620, 655, [](Pixel p) { return Near(p, {255, 0, 0}); }));
    EXPECT_EQ(Count(free, WM_ENTERSIZEMOVE), 1);
    EXPECT_EQ(Count(free, WM_EXITSIZEMOVE), 1);
    EXPECT_EQ(Count(free, WM_LBUTTONUP), 0);

    MoveTo(730, 460);
    Pointer().Press();
    Pointer().MoveTo(760, 480);
    Pointer().MoveTo(1000, 200);
    Pointer().Release();
    ASSERT_TRUE(WaitFor([&] { return Got(locked, WM_LBUTTONUP); }));
    EXPECT_TRUE(placedAt(locked, 700, 400));
    EXPECT_EQ(Count(locked, WM_ENTERSIZEMOVE), 0);
}

// A ghost lets the click through to the window below it; a window that hides under the
// pointer shows nothing while the pointer is on it and comes back when it leaves.
TEST_F(LayerInput, AGhostLetsClicksThroughAndAShyWindowHidesUnderThePointer) {
    const HWND below = MakeWindow(500, 300, 1, VWF_STANDARD, picture_);
    const HWND ghost = MakeWindow(500, 300, 2, VWF_STANDARD | VWF_GHOST, picture_);
    ASSERT_TRUE(Mapped(below));
    ASSERT_TRUE(Mapped(ghost));
    MoveTo(530, 340);
    Pointer().Click();
    ASSERT_TRUE(WaitFor([&] { return Got(below, WM_LBUTTONUP); }));
    EXPECT_EQ(Count(ghost, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(Count(ghost, WM_MOUSEMOVE), 0);

    const HWND shy = MakeWindow(800, 100, 1, VWF_STANDARD | VWF_HIDEONHOVER, picture_);
    ASSERT_TRUE(Mapped(shy));
    ASSERT_TRUE(WaitForPixel(815, 115, [](Pixel p) { return Near(p, {255, 0, 0}); }));
    MoveTo(860, 140);
    EXPECT_TRUE(WaitForPixel(815, 115, IsBackground)) << "hidden under the pointer";
    MoveTo(870, 150);
    EXPECT_TRUE(IsBackground(ScreenAt(815, 115)));
    MoveTo(500, 600);
    EXPECT_TRUE(WaitForPixel(815, 115, [](Pixel p) {
        return Near(p, {255, 0, 0});
    })) << "back once the pointer left";
    EXPECT_EQ(Count(shy, WM_LBUTTONDOWN), 0);
}

// The menu of a right click opens as a popup beside the window, at the pointer; a click on
// its first item chooses it. The menu is modal: a helper thread plays the user.
TEST_F(LayerInput, TheMenuOpensBesideTheWindowAndAClickChoosesAnItem) {
    const HWND window = MakeWindow(300, 200, 1, VWF_STANDARD, picture_);
    ASSERT_TRUE(Mapped(window));
    BOOL chosen = -1;
    OnMessage() = [&](const Message& m) {
        if (m.Message != WM_RBUTTONDOWN) {
            return;
        }
        HMENU menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING, 1026, "Update");
        AppendMenuA(menu, MF_STRING, 1027, "Detail...");
        POINT at{};
        GetCursorPos(&at);
        std::thread user([&] {
            // Once the menu shows below and right of the pointer, click its first item.
            const bool shown = XServer::WaitFor(
                [&] {
                    // A light menu over the window and the desktop beside it.
                    const Shot shot(Sway(), Folder().File("menu.png"));
                    const Pixel p = shot.At(at.x + 90, at.y + 30);
                    return p.R > 200 && p.G > 200 && p.B > 200;
                },
                std::chrono::seconds(10));
            EXPECT_TRUE(shown) << "no menu beside the window";
            Pointer().MoveTo(at.x + 40, at.y + 16);
            Pointer().MoveTo(at.x + 45, at.y + 18);
            Pointer().Click();
        });
        chosen = TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, 0, m.Window, nullptr);
        user.join();
        DestroyMenu(menu);
    };
    MoveTo(320, 230);
    Pointer().Click(VirtualPointer::kRight);
    ASSERT_TRUE(WaitFor([&] { return chosen != -1; }, std::chrono::seconds(20)));
    EXPECT_EQ(chosen, 1026);
}

// A layer's hint is GTK's tooltip, shown as a popup beside the window under the pointer.
TEST_F(LayerInput, ALayerHintShowsAsATooltipBesideTheWindow) {
    const std::string red = Folder().File("red.png");
    WriteSolidPicture(red, 1, 0, 0, 120, 40);
    const HWND window = MakeWindow(300, 200, 1, VWF_STANDARD, red);
    ASSERT_TRUE(Mapped(window));
    WindowSystem::WithoutStarting().Skin(window)->SetLayerHint(
        0, "Town: \xCC\xEE\xF1\xEA\xE2\xE0\rUpdated 12:00");
    MoveTo(330, 215);
    MoveTo(332, 216);
    // Not the window's red, not the desktop: the tooltip's own pixels next to the window.
    const auto tooltipPixels = [&] {
        const Shot shot(Sway(), Folder().File("tooltip.png"));
        int count = 0;
        for (int y = 240; y < 320; ++y) {
            for (int x = 280; x < 560; ++x) {
                const Pixel p = shot.At(x, y);
                count += !IsBackground(p) && !Near(p, {255, 0, 0});
            }
        }
        return count;
    };
    EXPECT_TRUE(WaitFor([&] { return tooltipPixels() > 500; }, std::chrono::seconds(15)))
        << "no tooltip beside the window";
    if (const char* keep = std::getenv("NIMBORA_DESKTOP_SHOTS")) {
        std::string ignored;
        Sway().Screenshot(std::string(keep) + "/layer-tooltip.png", ignored);
    }
    MoveTo(900, 700);
    EXPECT_TRUE(WaitFor([&] { return tooltipPixels() < 50; })) << "the tooltip stays";
}

} // namespace
} // namespace nimbora::test
