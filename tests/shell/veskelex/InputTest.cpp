// Mouse input, popup menus and hover and leave tracking.

#include "host/SystemServices.h"
#include "host/VeskelEx.h"
#include "tests/shell/veskelex/ShellTest.h"

#include <vector>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

struct Got {
    HWND Window;
    UINT Message;
    WPARAM WParam;
    LPARAM LParam;
    RECT Rect; // the window's rectangle when the message arrived
};
std::vector<Got> got;
UINT menuFlags = 0;
BOOL menuResult = -1;

// Acts as the forecast window does: tracking on move, a menu on the right button.
LRESULT VESKEL_STDCALL Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    RECT rect{};
    GetWindowRect(window, &rect);
    got.push_back({window, message, wParam, lParam, rect});
    if (message == WM_MOUSEMOVE) {
        TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, window,
                                HOVER_DEFAULT};
        EXPECT_TRUE(TrackMouseEvent(&request));
    }
    if (message == WM_RBUTTONDOWN) {
        HMENU menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING, 1026, "Update");
        AppendMenuA(menu, MF_STRING, 1027, "Detail...");
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING, 1025, "Setup");
        AppendMenuA(menu, MF_STRING | 0x0001, 1030, "Greyed");
        POINT at{};
        GetCursorPos(&at);
        menuResult = TrackPopupMenu(menu, menuFlags, at.x, at.y, 0, window, nullptr);
        EXPECT_TRUE(DestroyMenu(menu));
    }
    return 0;
}

class Input : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        got.clear();
        menuFlags = 0;
        menuResult = -1;
        const std::string back = Folder().File("back.png");
        WriteSolidPng(back, 80, 40, 0, 0, 1);
        main = Make(100, 200, VWF_STANDARD, back);
    }

    HWND Make(int x, int y, std::uint32_t flags, const std::string& back) {
        VeskelWND* w = CreateVeskelWND(x, y, 0, 1, flags, &Proc, 0, 0);
        w->LoadPicture(back.c_str());
        w->SetVisible(1);
        return w->GetHandle();
    }

    std::vector<UINT> Messages() {
        std::vector<UINT> out;
        for (const Got& g : got) {
            out.push_back(g.Message);
        }
        return out;
    }
    int Count(UINT message) {
        int n = 0;
        for (const Got& g : got) {
            n += g.Message == message;
        }
        return n;
    }

    InputRouter& Router() { return System().Input(); }
    HWND main = nullptr;
};

TEST_F(Input, ClicksArriveInTheOrderAUserMakesThem) {
    EXPECT_EQ(Router().Click(main, {10, 5}), InputResult::Delivered);
    System().Drain();
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(got[1].LParam, (5 << 16) | 10);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 110);
    EXPECT_EQ(cursor.y, 205);

    got.clear();
    Router().DoubleClick(main, {10, 5}); // no move: the cursor is there already
    System().Drain();
    EXPECT_EQ(Messages(),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
}

TEST_F(Input, TheChosenMenuItemReachesTheOwnerAsACommand) {
    Backend().QueueMenuAnswer(1025);
    EXPECT_EQ(Router().RightClick(main, {30, 20}), InputResult::Delivered);
    System().Drain();
    EXPECT_EQ(menuResult, 1);
    ASSERT_EQ(Count(WM_COMMAND), 1);
    const std::vector<UINT> all = Messages();
    EXPECT_EQ(all.back(), static_cast<UINT>(WM_COMMAND)); // after the menu has closed
    EXPECT_EQ(got.back().WParam & 0xFFFF, 1025u);

    ASSERT_EQ(Backend().Menus().size(), 1u);
    const MenuRecord& record = Backend().Menus()[0];
    EXPECT_EQ(record.Chosen, 1025u);
    EXPECT_EQ(record.Menu.Owner, main);
    EXPECT_EQ(record.Menu.At.x, 130);
    EXPECT_EQ(record.Menu.At.y, 220);
    ASSERT_EQ(record.Menu.Items.size(), 5u);
    EXPECT_EQ(record.Menu.Items[1].Text, "Detail...");
    EXPECT_TRUE(record.Menu.Items[2].Separator);
    EXPECT_FALSE(record.Menu.Items[4].Enabled);
    EXPECT_EQ(System().Menus().Count(), 0u); // destroyed
}

TEST_F(Input, ADismissedMenuOrAnItemThatCannotBeChosenSendsNothing) {
    for (UINT_PTR answer : {UINT_PTR{0}, UINT_PTR{9999}, UINT_PTR{1030}}) {
        got.clear();
        Backend().QueueMenuAnswer(answer);
        Router().RightClick(main, {30, 20});
        System().Drain();
        EXPECT_EQ(Count(WM_COMMAND), 0) << answer;
        EXPECT_EQ(Backend().Menus().back().Chosen, 0u) << answer;
    }
    // Without a queued answer the menu is dismissed.
    Router().RightClick(main, {30, 20});
    System().Drain();
    EXPECT_EQ(Count(WM_COMMAND), 0);
}

TEST_F(Input, ReturnCommandGivesTheIdInsteadOfAMessage) {
    menuFlags = TPM_RETURNCMD;
    Backend().QueueMenuAnswer(1026);
    Router().RightClick(main, {30, 20});
    System().Drain();
    EXPECT_EQ(menuResult, 1026);
    EXPECT_EQ(Count(WM_COMMAND), 0);
    EXPECT_FALSE(TrackPopupMenu(reinterpret_cast<HMENU>(0x5), 0, 0, 0, 0, main, nullptr));
}

TEST_F(Input, HoverComesAfterTheCursorRestsAndLeaveWhenItGoes) {
    Router().MoveTo(main, {10, 10});
    System().Drain(); // the procedure asks for hover and leave
    System().Advance(kHoverTimeMilliseconds - 1);
    EXPECT_EQ(Count(WM_MOUSEHOVER), 0);
    Router().MoveTo(main, {11, 10}); // moving starts the wait again
    System().Drain();
    System().Advance(kHoverTimeMilliseconds - 1);
    EXPECT_EQ(Count(WM_MOUSEHOVER), 0);
    System().Advance(1);
    ASSERT_EQ(Count(WM_MOUSEHOVER), 1);
    EXPECT_EQ(got.back().LParam, (10 << 16) | 11);
    System().Advance(5000);
    EXPECT_EQ(Count(WM_MOUSEHOVER), 1); // once per request

    Router().Leave();
    System().Drain();
    EXPECT_EQ(Count(WM_MOUSELEAVE), 1);
    Router().Leave();
    System().Drain();
    EXPECT_EQ(Count(WM_MOUSELEAVE), 1);
}

TEST_F(Input, MovingToAnotherWindowLeavesTheFirst) {
    const std::string back = Folder().File("back.png");
    const HWND second = Make(300, 200, VWF_STANDARD, back);
    Router().MoveTo(main, {10, 10});
    System().Drain();
    Router().MoveTo(second, {10, 10});
    System().Drain();
    ASSERT_EQ(Count(WM_MOUSELEAVE), 1);
    for (const Got& g : got) {
        if (g.Message == WM_MOUSELEAVE) {
            EXPECT_EQ(g.Window, main);
        }
    }
    System().Advance(kHoverTimeMilliseconds);
    ASSERT_EQ(Count(WM_MOUSEHOVER), 1);
    EXPECT_EQ(got.back().Window, second);
}

TEST_F(Input, TrackingAWindowTheCursorIsNotOverLeavesAtOnce) {
    TRACKMOUSEEVENT request{sizeof(TRACKMOUSEEVENT), TME_LEAVE, main, HOVER_DEFAULT};
    EXPECT_TRUE(TrackMouseEvent(&request));
    System().Drain();
    EXPECT_EQ(Count(WM_MOUSELEAVE), 1);
    request.cbSize = 12;
    EXPECT_FALSE(TrackMouseEvent(&request));
    request.cbSize = 16; // the size the documentation gives for 32-bit targets
    EXPECT_TRUE(TrackMouseEvent(&request));
    EXPECT_FALSE(TrackMouseEvent(nullptr));
}

TEST_F(Input, ADragMovesTheWindowAndEndsTheMove) {
    Router().MoveTo(main, {5, 6});
    System().Drain();
    got.clear();
    EXPECT_EQ(Router().Drag(main, 10, -5), InputResult::Delivered);
    System().Drain();
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
    EXPECT_EQ(got[1].Rect.left, 100); // moved between entering and ending the move
    EXPECT_EQ(got[2].Rect.left, 110);
    EXPECT_EQ(got[2].Rect.top, 195);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 115); // held at the same point of the window
    EXPECT_EQ(cursor.y, 201);
}

TEST_F(Input, LockedGhostAndHiddenWindowsTakeNoInput) {
    const std::string back = Folder().File("back.png");
    const HWND locked = Make(0, 0, VWF_STANDARD | VWF_LOCKED, back);
    const HWND ghost = Make(0, 100, VWF_STANDARD | VWF_GHOST, back);
    VeskelWND* hidden = CreateVeskelWND(0, 0, 0, 1, VWF_STANDARD, &Proc, 0, 0);

    EXPECT_EQ(Router().Drag(locked, 10, 10), InputResult::Locked);
    EXPECT_EQ(Router().Click(ghost, {1, 1}), InputResult::PassedThrough);
    EXPECT_EQ(Router().Drag(ghost, 1, 1), InputResult::PassedThrough);
    EXPECT_EQ(Router().Click(hidden->GetHandle(), {1, 1}), InputResult::Hidden);
    EXPECT_EQ(Router().Click(reinterpret_cast<HWND>(0x99), {1, 1}), InputResult::NoWindow);
    System().Drain();
    EXPECT_TRUE(got.empty());
    RECT rect{};
    GetWindowRect(locked, &rect);
    EXPECT_EQ(rect.left, 0);
    // A locked window still takes clicks.
    EXPECT_EQ(Router().Click(locked, {1, 1}), InputResult::Delivered);
}

// A desktop reports presses, motions and releases: the move starts once the pointer has gone
// the drag threshold, follows it without mouse moves, and ends once at the release.
TEST_F(Input, ADesktopDragStartsPastTheThresholdAndEndsOnce) {
    InputRouter& router = Router();
    router.ButtonDown(main, {110, 210}, MouseButton::Left, false);
    router.PointerMoved(main, {110 + kDragThreshold - 1, 210});
    System().Drain();
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE}));
    got.clear();
    for (int step = 1; step <= 4; ++step) {
        router.PointerMoved(main, {110 + 5 * step, 210 + 3 * step});
    }
    EXPECT_TRUE(router.Moving());
    router.ButtonUp(main, {130, 222}, MouseButton::Left);
    System().Drain();
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
    RECT rect{};
    GetWindowRect(main, &rect);
    EXPECT_EQ(rect.left, 120); // the pressed point of the window stays under the pointer
    EXPECT_EQ(rect.top, 212);
    EXPECT_FALSE(router.Moving());

    // A press and a release in place, and the second press of a double-click.
    got.clear();
    router.ButtonDown(main, {130, 222}, MouseButton::Left, false);
    router.ButtonUp(main, {130, 222}, MouseButton::Left);
    router.ButtonDown(main, {130, 222}, MouseButton::Left, true);
    router.ButtonUp(main, {130, 222}, MouseButton::Left);
    System().Drain();
    EXPECT_EQ(Messages(),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    EXPECT_EQ(got[0].LParam, PointParam({10, 10}));
}

// A hand moving fast: the first motion after the press already lies over another window (the
// hint under the pressed one), and so does the release. The pressed window holds the pointer:
// it moves from that first motion, and the other window hears nothing. A locked window held
// the same way stays where it is and gets the release.
TEST_F(Input, ThePressedWindowHoldsThePointerOverAnotherWindow) {
    const std::string back = Folder().File("back.png");
    const HWND below = Make(100, 240, VWF_STANDARD, back);
    const HWND locked = Make(400, 200, VWF_STANDARD | VWF_LOCKED, back);
    InputRouter& router = Router();
    router.ButtonDown(main, {110, 230}, MouseButton::Left, false);
    router.PointerMoved(below, {140, 250});
    System().Drain();
    RECT rect{};
    GetWindowRect(main, &rect);
    EXPECT_EQ(rect.left, 130);
    EXPECT_EQ(rect.top, 220);
    router.PointerMoved(below, {400, 500});
    router.ButtonUp(below, {420, 510}, MouseButton::Left);
    System().Drain();
    GetWindowRect(main, &rect);
    EXPECT_EQ(rect.left, 410); // the pressed point of the window stays under the pointer
    EXPECT_EQ(rect.top, 480);
    EXPECT_EQ(Count(WM_ENTERSIZEMOVE), 1);
    EXPECT_EQ(Count(WM_EXITSIZEMOVE), 1);
    for (const Got& g : got) {
        EXPECT_NE(g.Window, below) << g.Message;
    }

    got.clear();
    router.ButtonDown(locked, {410, 210}, MouseButton::Left, false);
    router.PointerMoved(below, {140, 250});
    router.ButtonUp(below, {140, 250}, MouseButton::Left);
    System().Drain();
    GetWindowRect(locked, &rect);
    EXPECT_EQ(rect.left, 400);
    EXPECT_EQ(rect.top, 200);
    std::vector<UINT> toLocked;
    for (const Got& g : got) {
        EXPECT_NE(g.Window, below) << g.Message;
        if (g.Window == locked) {
            toLocked.push_back(g.Message);
        }
    }
    EXPECT_EQ(toLocked,
              (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}));
}

TEST_F(Input, HideOnMouseOverVeilsTheWindowUntilTheCursorLeavesItsRectangle) {
    const std::string back = Folder().File("back.png");
    const HWND shy = Make(300, 0, VWF_STANDARD | VWF_HIDEONHOVER, back);
    InputRouter& router = Router();
    EXPECT_EQ(router.PointerMoved(shy, {310, 10}), InputResult::Veiled);
    ASSERT_TRUE(Backend().Window(shy));
    EXPECT_TRUE(Backend().Window(shy)->Veiled);
    EXPECT_EQ(router.Click(shy, {5, 5}), InputResult::Veiled);
    router.PointerAt({379, 39}); // its last pixel
    EXPECT_TRUE(Backend().Window(shy)->Veiled);
    router.PointerAt({380, 39});
    EXPECT_FALSE(Backend().Window(shy)->Veiled);
    // Over another window, and off every window, the veil goes too.
    router.MoveTo(shy, {1, 1});
    router.MoveTo(main, {1, 1});
    EXPECT_FALSE(Backend().Window(shy)->Veiled);
    router.MoveTo(shy, {1, 1});
    router.Leave();
    EXPECT_FALSE(Backend().Window(shy)->Veiled);
    System().Drain();
    for (const Got& g : got) {
        EXPECT_NE(g.Window, shy) << g.Message;
    }
}

} // namespace
} // namespace nimbora::test
