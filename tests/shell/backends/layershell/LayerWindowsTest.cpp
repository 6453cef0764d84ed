// Layer-shell windows as a person sees them: exactly where the plug-in put them, blended
// over the desktop, on the layer their z-order asks for, brought back from off every output,
// and following outputs that come and go. Read from screenshots of the compositor.

#include "tests/shell/backends/layershell/LayerTest.h"

#include <gtk-layer-shell.h>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

class LayerWindows : public LayerTest {};

TEST_F(LayerWindows, PlacedByMarginsExactlyAndBlendedOverTheDesktop) {
    const std::string edge = Folder().File("edge.png");
    WriteEdgePicture(edge);
    const HWND window = MakeWindow(200, 150, 1, VWF_STANDARD, edge);
    ASSERT_TRUE(Mapped(window));
    const auto placement = Backend().PlacementOf(window);
    EXPECT_EQ(placement->Output, 0);
    EXPECT_EQ(placement->Margins.x, 200);
    EXPECT_EQ(placement->Margins.y, 150);

    ASSERT_TRUE(WaitForPixel(210, 160, [](Pixel p) {
        return Near(p, {255, 0, 0});
    })) << "the opaque half's corner";
    const Shot shot(Sway(), Folder().File("edge-shot.png"));
    EXPECT_TRUE(IsBackground(shot.At(209, 159))) << "the clear border";
    EXPECT_TRUE(IsBackground(shot.At(199, 150)));
    // 60 % blue over (0, 160, 0).
    const Pixel blend = shot.At(290, 190);
    EXPECT_TRUE(Near(blend, {0, 64, 153})) << blend.R << "," << blend.G << "," << blend.B;
    EXPECT_TRUE(Near(shot.At(309, 219), {0, 64, 153}));
    EXPECT_TRUE(IsBackground(shot.At(310, 220)));
}

// z-order 0 and 1 on the bottom layer, 2 on the top one: of two windows in one place the
// top-layer one shows, whichever came first. Transparent makes a window see-through.
TEST_F(LayerWindows, ZOrderChoosesTheLayerAndTransparentTheOpacity) {
    const std::string red = Folder().File("red.png");
    const std::string blue = Folder().File("blue.png");
    WriteSolidPicture(red, 1, 0, 0);
    WriteSolidPicture(blue, 0, 0, 1);
    const HWND top = MakeWindow(400, 300, 2, VWF_STANDARD, blue);
    const HWND desk = MakeWindow(420, 320, 0, VWF_STANDARD, red);
    const HWND normal = MakeWindow(700, 300, 1, VWF_STANDARD, red, 50);
    ASSERT_TRUE(Mapped(top));
    ASSERT_TRUE(Mapped(desk));
    ASSERT_TRUE(Mapped(normal));
    EXPECT_EQ(Backend().PlacementOf(top)->Layer, GTK_LAYER_SHELL_LAYER_TOP);
    EXPECT_EQ(Backend().PlacementOf(desk)->Layer, GTK_LAYER_SHELL_LAYER_BOTTOM);
    EXPECT_EQ(Backend().PlacementOf(normal)->Layer, GTK_LAYER_SHELL_LAYER_BOTTOM);
    ASSERT_TRUE(WaitForPixel(510, 370, [](Pixel p) { return Near(p, {255, 0, 0}); }));
    const Shot shot(Sway(), Folder().File("layers.png"));
    EXPECT_TRUE(Near(shot.At(430, 330), {0, 0, 255})) << "the top layer over the bottom one";
    const Pixel half = shot.At(750, 330);
    EXPECT_TRUE(Near(half, {128, 80, 0})) << half.R << "," << half.G << "," << half.B;
}

// A place off every output is brought onto the nearest; a hidden window has no surface.
TEST_F(LayerWindows, APlaceOffEveryOutputIsBroughtBackAndAHiddenWindowIsNotShown) {
    const std::string red = Folder().File("red.png");
    WriteSolidPicture(red, 1, 0, 0);
    const HWND lost = MakeWindow(5000, -3000, 1, VWF_STANDARD, red);
    ASSERT_TRUE(Mapped(lost));
    const RECT rect = RectOf(lost);
    EXPECT_EQ(rect.left, 1280 - 100);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(Backend().PlacementOf(lost)->Margins.x, 1180);
    EXPECT_TRUE(WaitForPixel(1279, 0, [](Pixel p) { return Near(p, {255, 0, 0}); }));

    const HWND hidden = MakeWindow(50, 50, 1, VWF_STANDARD, red);
    ASSERT_TRUE(Mapped(hidden));
    WindowSystem::WithoutStarting().SetVisible(hidden, false);
    EXPECT_TRUE(WaitFor([&] { return !Backend().PlacementOf(hidden); }));
    EXPECT_TRUE(WaitForPixel(60, 60, IsBackground));
}

// Positions are in the layout of all outputs: a window goes on the output holding its
// corner, with margins from that output's corner. (sway 1.7 cannot take a headless output
// away again: "Failed to commit output"; what happens then is the placement's pure rules.)
TEST_F(LayerWindows, AWindowGoesOnTheOutputHoldingItsCorner) {
    // The output stays for the tests that follow; they find it in the layout.
    ASSERT_TRUE(Sway().Command({"create_output"}));
    ASSERT_TRUE(Sway().Command({"output", "HEADLESS-2", "resolution", "800x600", "position", "1280",
                                "0", "bg", "#0000a0", "solid_color"}));
    ASSERT_TRUE(WaitFor([] {
        GdkDisplay* display = gdk_display_get_default();
        GdkRectangle second{};
        if (gdk_display_get_n_monitors(display) == 2) {
            gdk_monitor_get_geometry(gdk_display_get_monitor(display, 1), &second);
        }
        return second.x == 1280 && second.width == 800;
    }));
    const std::string red = Folder().File("red.png");
    WriteSolidPicture(red, 1, 0, 0);
    const HWND window = MakeWindow(1400, 100, 1, VWF_STANDARD, red);
    const HWND across = MakeWindow(1230, 300, 1, VWF_STANDARD, red);
    ASSERT_TRUE(Mapped(window));
    ASSERT_TRUE(Mapped(across));
    EXPECT_EQ(Backend().PlacementOf(window)->Output, 1);
    EXPECT_EQ(Backend().PlacementOf(window)->Margins.x, 120);
    EXPECT_EQ(Backend().PlacementOf(window)->Margins.y, 100);
    EXPECT_EQ(Backend().PlacementOf(across)->Output, 0);
    EXPECT_EQ(Backend().PlacementOf(across)->Margins.x, 1230);
    EXPECT_TRUE(WaitForPixel(1410, 110, [](Pixel p) { return Near(p, {255, 0, 0}); }));
    EXPECT_TRUE(WaitForPixel(1240, 310, [](Pixel p) { return Near(p, {255, 0, 0}); }));
}

} // namespace
} // namespace nimbora::test
