// Skinned windows as real windows: their pixels on the screen with and without a
// compositor, the window manager's view of them, and hiding under the cursor.

#include "tests/shell/backends/gtk/DesktopTest.h"

#include <cstdlib>

namespace nimbora::test {
namespace {

class DesktopWindows : public DesktopTest {};

bool Near(ScreenPixel p, int r, int g, int b, int tolerance = 3) {
    return std::abs(p.R - r) <= tolerance && std::abs(p.G - g) <= tolerance &&
           std::abs(p.B - b) <= tolerance;
}

std::string Show(ScreenPixel p) {
    return "(" + std::to_string(p.R) + "," + std::to_string(p.G) + "," + std::to_string(p.B) + ")";
}

// The picture at (200, 150): its clear border shows the desktop, the red half is red, and
// the 60 % blue half is blended with the compositor or kept opaque (premultiplied) by the
// shape without one. The compositor is switched while the window is shown.
TEST_P(DesktopWindows, EdgesAreCleanWithAndWithoutACompositor) {
    const std::string picture = Folder().File("edge.png");
    WriteEdgePicture(picture);
    const HWND window = MakeWindow(200, 150, 1, VWF_STANDARD, picture);
    ASSERT_NE(MappedXid(window), 0u);

    const struct {
        test::Compositor Compositor;
        ScreenPixel Soft; // the 60 % blue over the green desktop
        const char* What;
    } cases[] = {
        {Compositor::Off, {0, 0, 153}, "no compositor"},
        {Compositor::Picom, {0, 64, 153}, "picom"},
        {Compositor::Xcompmgr, {0, 64, 153}, "xcompmgr"},
        {Compositor::Off, {0, 0, 153}, "compositor gone again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        std::string error;
        ASSERT_TRUE(Desktop().SetCompositor(c.Compositor, error)) << error;
        const bool composited = c.Compositor != Compositor::Off;
        ASSERT_TRUE(WaitFor([&] { return Composited() == composited; }));
        ASSERT_NE(MappedXid(window), 0u);
        ScreenPixel border;
        ScreenPixel red;
        ScreenPixel soft;
        const bool settled = WaitFor(
            [&] {
                border = ScreenAt(205, 155);
                red = ScreenAt(230, 190);
                soft = ScreenAt(290, 190);
                return Near(border, 0, 160, 0) && Near(red, 255, 0, 0) &&
                       Near(soft, c.Soft.R, c.Soft.G, c.Soft.B);
            },
            std::chrono::seconds(10));
        EXPECT_TRUE(settled) << "border " << Show(border) << " red " << Show(red) << " soft "
                             << Show(soft);
        // Just outside the window the desktop shows.
        EXPECT_TRUE(Near(ScreenAt(199, 149), 0, 160, 0));
        if (const char* keep = std::getenv("NIMBORA_DESKTOP_SHOTS")) {
            std::string ignored; // a folder to look at the screen in
            Desktop().Screenshot(
                std::string(keep) + "/edges-" + std::to_string(&c - cases) + ".png", ignored);
        }
    }
}

// What the window manager is told: no taskbar or pager entry, every workspace, no focus,
// and the layer of the z-order; the desktop level survives "show desktop".
TEST_P(DesktopWindows, TheWindowManagerKeepsThemOutOfTheWayAtTheirLevel) {
    const std::string picture = Folder().File("edge.png");
    WriteEdgePicture(picture);
    const struct {
        int ZOrder;
        std::uint32_t Flags;
        const char* Type;
        const char* State; // expected in _NET_WM_STATE, or null
        const char* Absent;
    } cases[] = {
        {0, VWF_STANDARD | VWF_DESKTOP, "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_STATE_BELOW",
         "_NET_WM_STATE_ABOVE"},
        {1, VWF_STANDARD, "_NET_WM_WINDOW_TYPE_UTILITY", nullptr, "_NET_WM_STATE_ABOVE"},
        {2, VWF_STANDARD, "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_STATE_ABOVE",
         "_NET_WM_STATE_BELOW"},
    };
    std::vector<unsigned long> windows;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ZOrder);
        const HWND window = MakeWindow(100 + 200 * c.ZOrder, 500, c.ZOrder, c.Flags, picture);
        const unsigned long xid = MappedXid(window);
        ASSERT_NE(xid, 0u);
        const auto has = [&](const char* atom) {
            const std::vector<std::string> state = Desktop().Atoms(xid, "_NET_WM_STATE");
            return std::find(state.begin(), state.end(), atom) != state.end();
        };
        EXPECT_TRUE(WaitFor([&] { return has("_NET_WM_STATE_SKIP_TASKBAR"); }));
        EXPECT_TRUE(has("_NET_WM_STATE_SKIP_PAGER"));
        if (c.State) {
            EXPECT_TRUE(has(c.State));
        }
        EXPECT_FALSE(has(c.Absent));
        EXPECT_EQ(Desktop().Atoms(xid, "_NET_WM_WINDOW_TYPE"), std::vector<std::string>{c.Type});
        EXPECT_EQ(Desktop().Cardinal(xid, "_NET_WM_DESKTOP"), 0xFFFFFFFFul); // every workspace
        EXPECT_NE(Desktop().Cardinal(Desktop().Root(), "_NET_ACTIVE_WINDOW"), xid);
        const std::vector<unsigned long> clients = Desktop().ClientList();
        EXPECT_NE(std::find(clients.begin(), clients.end(), xid), clients.end());
        const std::optional<XRect> place = Desktop().Geometry(xid);
        ASSERT_TRUE(place);
        EXPECT_EQ(place->X, 100 + 200 * c.ZOrder);
        EXPECT_EQ(place->Y, 500);
        EXPECT_EQ(place->Width, 120);
        EXPECT_EQ(place->Height, 80);
        windows.push_back(xid);
    }
    // "Show desktop" keeps the desktop-level window on the screen.
    ASSERT_EQ(Desktop().Run({"wmctrl", "-k", "on"}).Status, 0);
    EXPECT_TRUE(WaitFor([&] { return !Desktop().Viewable(windows[1]); }));
    EXPECT_TRUE(Desktop().Viewable(windows[0]));
    ASSERT_EQ(Desktop().Run({"wmctrl", "-k", "off"}).Status, 0);
    EXPECT_TRUE(WaitFor([&] { return Desktop().Viewable(windows[1]); }));
}

// Hidden while the cursor is over it, back when the cursor leaves; a window without a size
// stays unmapped; a position off the screen is brought back.
TEST_P(DesktopWindows, HideOnMouseOverAndOffScreenPositions) {
    const std::string picture = Folder().File("edge.png");
    WriteEdgePicture(picture);
    const HWND shy = MakeWindow(700, 100, 1, VWF_STANDARD | VWF_HIDEONHOVER, picture);
    const unsigned long xid = MappedXid(shy);
    ASSERT_NE(xid, 0u);
    Xdotool({"mousemove", "--sync", "760", "140"});
    EXPECT_TRUE(WaitFor([&] { return !Desktop().Viewable(xid); }));
    EXPECT_FALSE(Got(shy, WM_LBUTTONDOWN));
    Xdotool({"mousemove", "--sync", "790", "150"}); // still over its place
    Pump();
    Xdotool({"mousemove", "--sync", "500", "400"});
    EXPECT_TRUE(WaitFor([&] { return XidOf(shy) && Desktop().Viewable(XidOf(shy)); }));

    // A window whose picture cannot be read has no size: it is never mapped (not even as a
    // black pixel). The window made after it is the proof that the desktop has caught up.
    const HWND empty = MakeWindow(50, 50, 1, VWF_STANDARD, Folder().File("missing.png"));
    const HWND lost = MakeWindow(5000, -3000, 1, VWF_STANDARD, picture);
    const unsigned long lostXid = MappedXid(lost);
    ASSERT_NE(lostXid, 0u);
    EXPECT_EQ(XidOf(empty), 0u);
    RECT rect{};
    GetWindowRect(lost, &rect);
    EXPECT_EQ(rect.left, 1280 - 120);
    EXPECT_EQ(rect.top, 0);
    EXPECT_TRUE(WaitFor([&] {
        const std::optional<XRect> g = Desktop().Geometry(lostXid);
        return g && g->X == 1160 && g->Y == 0;
    }));
}

INSTANTIATE_TEST_SUITE_P(Backends, DesktopWindows,
                         ::testing::Values(DesktopKind::Xcb, DesktopKind::Gtk), KindName);

} // namespace
} // namespace nimbora::test
