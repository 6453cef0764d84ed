// Menus, message boxes, tooltips and addresses on the desktop, answered with xdotool as a
// user would answer them.

#include "tests/shell/backends/gtk/DesktopTest.h"
#include "tests/support/Files.h"

#include <cstdio>
#include <fstream>
#include <glib.h>
#include <sstream>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

constexpr UINT kGrayed = 0x0001;

class DesktopServices : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        picture_ = Folder().File("edge.png");
        WriteEdgePicture(picture_);
    }

    // Calls `then` once `ready` holds, from the loop (which a modal menu or box runs).
    static void When(std::function<bool()> ready, std::function<void()> then) {
        // Lives on the heap because `When` returns before the timer fires. GLib frees it through
        // the destroy notify below, whether the condition was met or the tries ran out.
        struct Watch {
            std::function<bool()> Ready;
            std::function<void()> Then;
            int Tries = 500;
        };
        // The first check comes after 20 ms, not at once. 500 checks at 20 ms give up after about
        // ten seconds, and `then` is not called in that case.
        g_timeout_add_full(
            G_PRIORITY_DEFAULT, 20,
            [](gpointer data) {
                auto* watch = static_cast<Watch*>(data);
                if (watch->Ready()) {
                    // GLib does not dispatch a source again while its callback is running, so this
                    // happens once even if `Then` runs the loop itself.
                    watch->Then();
                    return G_SOURCE_REMOVE;
                }
                return --watch->Tries > 0 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
            },
            new Watch{std::move(ready), std::move(then)},
            [](gpointer data) { delete static_cast<Watch*>(data); });
    }

    // True for a popup of either sort, menu or tooltip, so a test must see the old one gone before
    // it waits for the next.
    static bool APopupIsUp() { return !Desktop().Popups().empty(); }

    std::string picture_;
};

TEST_P(DesktopServices, AMenuItemChosenArrivesAsItsCommandAndDismissingSendsNothing) {
    const HWND window = MakeWindow(300, 200, 1, VWF_STANDARD, picture_);
    ASSERT_NE(MappedXid(window), 0u);
    int menus = 0;
    int items = 5;
    BOOL shown = 0;
    // Runs inside the window procedure, so the menu is built and tracked while the test itself is
    // still in WaitFor.
    OnMessage() = [&](const Message& m) {
        if (m.Message != WM_RBUTTONDOWN) {
            return;
        }
        HMENU menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING, 101, "\xCE\xE1\xED\xEE\xE2\xE8\xF2\xFC"); // Обновить
        AppendMenuA(menu, MF_STRING, 102, "&Detail...");
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING | kGrayed, 103, "Off");
        // With `items` at 5 this adds nothing. With 400 it adds 395 entries, commands 205 to 599.
        for (int i = 5; i < items; ++i) {
            AppendMenuA(menu, MF_STRING, 200 + i, ("Item " + std::to_string(i)).c_str());
        }
        POINT at{};
        GetCursorPos(&at);
        ++menus;
        // Blocks until the menu closes. With no flags the choice arrives as WM_COMMAND, and the
        // return value tells success, not the command chosen.
        shown = TrackPopupMenu(menu, 0, at.x, at.y, 0, m.Window, nullptr);
        DestroyMenu(menu);
    };

    // Down, Down, Return: the second item.
    When(&APopupIsUp, [] { XdotoolLater({"key", "--delay", "50", "Down", "Down", "Return"}); });
    // The watch has to be set before this click: once WaitFor pumps the press, the menu holds the
    // loop and the test cannot send keys itself.
    Xdotool({"mousemove", "--sync", "320", "230", "click", "3"});
    ASSERT_TRUE(WaitFor([&] { return Got(window, WM_COMMAND); }));
    EXPECT_TRUE(shown);
    for (const Message& m : Received()) {
        if (m.Message == WM_COMMAND) {
            EXPECT_EQ(m.WParam, 102u);
        }
    }
    // Without this wait the second watch could take the first menu for its own and send Escape too
    // early.
    ASSERT_TRUE(WaitFor([] { return !APopupIsUp(); }));

    // Escape on a menu of hundreds of items.
    items = 400;
    When(&APopupIsUp, [] { XdotoolLater({"key", "Escape"}); });
    Xdotool({"click", "3"});
    // The count rises before the menu opens, but this condition is not looked at again until the
    // handler returns, so 2 means the second menu has been and gone.
    ASSERT_TRUE(WaitFor([&] { return menus == 2 && !APopupIsUp(); }));
    // A click is the proof that no command was on its way.
    Xdotool({"click", "1"});
    ASSERT_TRUE(WaitFor([&] { return Got(window, WM_LBUTTONUP); }));
    // The one command is the first menu's, since the record was not cleared in between.
    EXPECT_EQ(Count(window, WM_COMMAND), 1);
}

TEST_P(DesktopServices, AMessageBoxIsModalOnTopAndAnswered) {
    std::vector<std::string> state;
    // MessageBoxA returns only when answered, so both the look at its state and the answer must
    // come from a watch set beforehand.
    When(
        [] {
            const unsigned long box = Desktop().FindByTitle("Nimbora box");
            return box && Desktop().Viewable(box);
        },
        [&] {
            const unsigned long box = Desktop().FindByTitle("Nimbora box");
            // Read while the box is up, because its X window does not outlast the answer.
            state = Desktop().Atoms(box, "_NET_WM_STATE");
            // Activation is waited for so that Return reaches the box and not another window. In
            // the background, since the box needs the loop to respond.
            XdotoolLater({"windowactivate", "--sync", std::to_string(box), "key", "Return"});
        });
    // No button flags means a lone OK button, so Return must give IDOK. The title is what the
    // watch searches for.
    const int answer = MessageBoxA(nullptr, "Oops \rsomething went wrong", "Nimbora box",
                                   MB_ICONWARNING | MB_TOPMOST);
    EXPECT_EQ(answer, IDOK);
    EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE"), state.end());
    EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_MODAL"), state.end());
}

TEST_P(DesktopServices, ALayerHintIsARealTooltipWithItsLines) {
    const HWND window = MakeWindow(300, 200, 1, VWF_STANDARD, picture_);
    ASSERT_NE(MappedXid(window), 0u);
    VeskelWND* w = nullptr;
    for (HWND h : WindowSystem::WithoutStarting().SkinnedWindows()) {
        if (h == window) {
            w = WindowSystem::WithoutStarting().Skin(h);
        }
    }
    ASSERT_TRUE(w);
    const int icon = w->InsertCanvas(1, 60, 10, 50, 60, kLayerBlend, kCanvasClear);
    w->SetLayerHint(0, "Town: \xCC\xEE\xF1\xEA\xE2\xE0\rUpdated 12:00"); // Москва
    w->SetLayerHint(icon, "Icon");
    // (5, 5) gets the hint of layer 0, (70, 20) that of the inserted canvas, and (500, 500) none.
    // The Windows-1251 bytes must come back as UTF-8 and the carriage return as a newline.
    EXPECT_EQ(TooltipAt(window, {5, 5}), "Town: Москва\nUpdated 12:00");
    EXPECT_EQ(TooltipAt(window, {70, 20}), "Icon");
    EXPECT_EQ(TooltipAt(window, {500, 500}), "");

    // Client points (10, 10) and (12, 12), where layer 0 has its hint.
    Xdotool({"mousemove", "--sync", "310", "210", "mousemove", "--sync", "312", "212"});
    ASSERT_TRUE(WaitFor([] { return APopupIsUp(); }));
    const std::optional<XRect> tip = Desktop().Geometry(Desktop().Popups().back());
    ASSERT_TRUE(tip);
    // Loose bounds, as the tooltip need only open near the pointer: its left edge within 200 px,
    // its top within 100 px.
    EXPECT_LT(std::abs(tip->X - 312), 200);
    EXPECT_LT(std::abs(tip->Y - 212), 100);
}

TEST_P(DesktopServices, WebAddressesGoToTheDefaultHandlerAndNothingElse) {
    const std::string address = "https://nimbora.example/towns/27612.htm";
    std::remove(OpenedUrlsFile().c_str()); // what tests before this one opened
    // By the Win32 convention a result above 32 means success, so 42 is a launch and 31 a refusal.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(
                  ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOW)),
              42);
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(
                  ShellExecuteA(nullptr, "open", "file:///etc/passwd", nullptr, nullptr, SW_SHOW)),
              31);
    std::string opened;
    // The handler is a separate process that writes when it gets to it, so the file is polled.
    ASSERT_TRUE(WaitFor([&] {
        opened = ReadFile(OpenedUrlsFile());
        return !opened.empty();
    }));
    // An exact match, so a line for the file address in what was read would fail it too.
    EXPECT_EQ(opened, address + "\n");

    HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96); // Xvfb's screen, no scaling
    ReleaseDC(nullptr, dc);
}

INSTANTIATE_TEST_SUITE_P(Backends, DesktopServices,
                         ::testing::Values(DesktopKind::Xcb, DesktopKind::Gtk), KindName);

} // namespace
} // namespace nimbora::test
