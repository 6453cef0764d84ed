// The window object: layers composed into the window's image, and its other slots.

#include "host/SystemServices.h"
#include "host/VeskelEx.h"
#include "shell/veskelex/Picture.h"
#include "shell/veskelex/SkinnedWindow.h"
#include "tests/shell/veskelex/ShellTest.h"
#include "tests/support/Files.h"

#include <algorithm>
#include <fstream>
#include <sys/stat.h>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

// Each test builds a window from small single-colour pictures and canvases, then checks the pixels
// of the composed image, the layer rectangles or what the backend was told. SetUp writes a blue
// background of 100 by 60 and two squares of 10 by 10, and creates a hidden window at 40, 30
// without loading anything into it. Layer changes reach the image only when the window is painted,
// so tests call Redraw, show the window or let the loop go idle before they look at colours. The
// fixture holds one reference to the window, and the tests of object lifetime count from there.
class WindowObject : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        back = Folder().File("back.png");
        red = Folder().File("red.png");
        yellow = Folder().File("yellow.png");
        WriteSolidPng(back, 100, 60, 0, 0, 1);
        WriteSolidPng(red, 10, 10, 1, 0, 0);
        WriteSolidPng(yellow, 10, 10, 1, 1, 0);
        window = CreateVeskelWND(40, 30, 7, 1, VWF_STANDARD, nullptr, 7, 0);
        ASSERT_NE(window, nullptr);
        window->AddRef();
    }

    // Asked for anew at each use, because it is null until the first paint.
    cairo_surface_t* Image() { return Backend().Image(window->GetHandle()); }

    // The default argument is evaluated at the call, so a failure names the line of the test
    // rather than one in this helper. Colours may be off by one from rounding, but alpha must be
    // exactly 255.
    void ExpectColor(int x, int y, int r, int g, int b, int line = __builtin_LINE()) {
        SCOPED_TRACE(line);
        cairo_surface_t* picture = Image();
        ASSERT_NE(picture, nullptr);
        const Rgba p = PixelAt(picture, x, y);
        EXPECT_EQ(p.A, 255) << x << "," << y;
        EXPECT_NEAR(p.R, r, 1) << x << "," << y;
        EXPECT_NEAR(p.G, g, 1) << x << "," << y;
        EXPECT_NEAR(p.B, b, 1) << x << "," << y;
    }

    std::string back, red, yellow;
    VeskelWND* window = nullptr;
};

TEST_F(WindowObject, StartsHiddenAndKeepsItsCreationValuesForTheDisplay) {
    EXPECT_GE(window->GetVersion(), kMinVeskelExVersion);
    // Every argument differs from the fixture's window where it can, so a value that was dropped
    // or taken from the other window would show.
    VeskelWND* locked =
        CreateVeskelWND(1, 2, 7, 0, VWF_STANDARD | VWF_DESKTOP | VWF_LOCKED, nullptr, 7, 128);
    ASSERT_NE(locked, nullptr);
    const WindowView* view = Backend().Window(locked->GetHandle());
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->Visible);
    EXPECT_EQ(view->Flags, VWF_STANDARD | VWF_DESKTOP | VWF_LOCKED);
    EXPECT_EQ(view->ZOrder, 0);
    EXPECT_EQ(view->Transparent, 128);
    EXPECT_EQ(view->Rect.left, 1);
    EXPECT_EQ(view->Rect.top, 2);
    EXPECT_NE(locked->GetHandle(), window->GetHandle());
    EXPECT_TRUE(IsWindow(locked->GetHandle()));
}

TEST_F(WindowObject, ComposesPicturesInIndexOrderAtTheirPoints) {
    ASSERT_EQ(window->LoadPicture(back.c_str()), 0);
    // The higher index is drawn over the lower one whatever the order of insertion.
    EXPECT_EQ(window->InsertPicture(2, 25, 25, yellow.c_str(), kLayerBlend, kPictureFromFile), 2);
    EXPECT_EQ(window->InsertPicture(1, 20, 20, red.c_str(), kLayerBlend, kPictureFromFile), 1);
    window->Redraw();
    ASSERT_NE(Image(), nullptr);
    EXPECT_EQ(cairo_image_surface_get_width(Image()), 100);
    EXPECT_EQ(cairo_image_surface_get_height(Image()), 60);
    // Red covers 20 to 29 and yellow 25 to 34 in both directions. The points take red alone, the
    // overlap, the last yellow pixel and the background just past it.
    ExpectColor(5, 5, 0, 0, 255);
    ExpectColor(21, 21, 255, 0, 0);
    ExpectColor(27, 27, 255, 255, 0);
    ExpectColor(34, 34, 255, 255, 0);
    ExpectColor(36, 36, 0, 0, 255);

    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window->GetHandle(), &rect));
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 30);
    // The creation point 40, 30 plus the background's 100 by 60 gives the corner 140, 90.
    EXPECT_EQ(rect.right, 140);
    EXPECT_EQ(rect.bottom, 90);
}

TEST_F(WindowObject, BlendsPicturesByTheirAlpha) {
    const std::string green = Folder().File("green.png");
    WriteSolidPng(green, 10, 10, 0, 1, 0, 0.5);
    ASSERT_EQ(window->LoadPicture(back.c_str()), 0);
    window->InsertPicture(1, 0, 0, green.c_str(), kLayerBlend, kPictureFromFile);
    window->Redraw();
    // Half of opaque green over opaque blue leaves about 128 of green and 127 of blue, and the
    // result stays fully opaque.
    const Rgba p = PixelAt(Image(), 5, 5);
    EXPECT_EQ(p.A, 255);
    EXPECT_NEAR(p.G, 128, 2);
    EXPECT_NEAR(p.B, 127, 2);
}

TEST_F(WindowObject, DeletingKeepsTheOtherIndicesAndUnknownIndicesAreIgnored) {
    ASSERT_EQ(window->LoadPicture(back.c_str()), 0);
    window->InsertPicture(1, 20, 20, red.c_str(), kLayerBlend, kPictureFromFile);
    window->InsertPicture(2, 50, 20, yellow.c_str(), kLayerBlend, kPictureFromFile);
    // Deleting an index that is not there, negative ones included, must leave the layers alone.
    // Deleting 1 then leaves a gap: yellow stays at 2 and does not slide down.
    window->DeleteLayer(7);
    window->DeleteLayer(-1);
    window->DeleteLayer(1);
    window->Redraw();
    ExpectColor(25, 25, 0, 0, 255);
    ExpectColor(55, 25, 255, 255, 0);
    RECT rect{};
    EXPECT_FALSE(window->GetLayerRect(1, &rect));
    ASSERT_TRUE(window->GetLayerRect(2, &rect));
    EXPECT_EQ(rect.left, 50);

    // The forecast window's refresh: delete icon and text, insert them again at their indices.
    window->DeleteLayer(2);
    // The canvas can go in at 2 before the picture at 1, because index 1 is free and filling a gap
    // moves nothing.
    EXPECT_EQ(window->InsertCanvas(2, 0, 0, 100, 60, kLayerBlend, kCanvasClear), 2);
    EXPECT_EQ(window->InsertPicture(1, 20, 20, red.c_str(), kLayerBlend, kPictureFromFile), 1);
    window->Redraw();
    ExpectColor(25, 25, 255, 0, 0); // the empty canvas over it changes nothing
}

TEST_F(WindowObject, InsertingAtAnIndexInUseMovesTheLayersAbove) {
    ASSERT_EQ(window->LoadPicture(back.c_str()), 0);
    window->InsertPicture(1, 20, 20, red.c_str(), kLayerBlend, kPictureFromFile);
    window->InsertPicture(2, 50, 20, yellow.c_str(), kLayerBlend, kPictureFromFile);
    // Index 1 is taken, so red moves from 1 to 2 and yellow from 2 to 3. A caller that kept those
    // numbers would now address the wrong layers.
    EXPECT_EQ(window->InsertCanvas(1, 3, 4, 5, 6, kLayerBlend, kCanvasClear), 1);
    RECT rect{};
    ASSERT_TRUE(window->GetLayerRect(1, &rect));
    EXPECT_EQ(rect.left, 3);
    EXPECT_EQ(rect.top, 4);
    // GetLayerRect reports a size in right and bottom, not a corner as GetWindowRect does.
    EXPECT_EQ(rect.right, 5);  // width
    EXPECT_EQ(rect.bottom, 6); // height
    ASSERT_TRUE(window->GetLayerRect(2, &rect));
    EXPECT_EQ(rect.left, 20);
    ASSERT_TRUE(window->GetLayerRect(3, &rect));
    EXPECT_EQ(rect.left, 50);
    // A negative index goes after the last layer.
    EXPECT_EQ(window->InsertCanvas(-1, 0, 0, 1, 1, kLayerBlend, kCanvasClear), 4);
}

TEST_F(WindowObject, TheBackgroundIsLayerZeroAndGivesTheSize) {
    RECT rect{};
    // A window without a background has no layer 0, and the call reports failure instead of an
    // empty rectangle.
    EXPECT_FALSE(window->GetLayerRect(0, &rect));
    ASSERT_EQ(window->LoadPicture(back.c_str()), 0);
    ASSERT_TRUE(window->GetLayerRect(0, &rect));
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 100);
    EXPECT_EQ(rect.bottom, 60);
    // A second background replaces the first.
    ASSERT_EQ(window->LoadPicture(red.c_str()), 0);
    ASSERT_TRUE(GetWindowRect(window->GetHandle(), &rect));
    // The window takes its size from the new background: 10 wide, no longer 100.
    EXPECT_EQ(rect.right - rect.left, 10);
}

TEST_F(WindowObject, MissingOrBrokenPicturesAreNegativeOrEmpty) {
    const std::string broken = Folder().File("broken.png");
    std::ofstream(broken) << "not a picture";
    const std::string truncated = Folder().File("truncated.png");
    const std::string bytes = ReadFile(back);
    // Half of a real PNG begins like a proper one, so the damage has to be noticed while reading
    // it, not from its first bytes.
    ASSERT_TRUE(WriteFile(truncated, bytes.substr(0, bytes.size() / 2)));
    for (const std::string& path :
         {Folder().File("missing.png"), broken, truncated, Folder().Path(), std::string()}) {
        EXPECT_LT(window->LoadPicture(path.c_str()), 0) << path;
    }
    EXPECT_LT(window->LoadPicture(nullptr), 0);

    ASSERT_EQ(window->LoadPicture(back.c_str()), 0);
    const int index =
        window->InsertPicture(1, 20, 20, broken.c_str(), kLayerBlend, kPictureFromFile);
    // Unlike LoadPicture, a failed insertion still takes its index, as a layer of size 0 by 0, so
    // the caller's numbering of later layers holds.
    EXPECT_EQ(index, 1);
    RECT rect{};
    ASSERT_TRUE(window->GetLayerRect(index, &rect));
    EXPECT_EQ(rect.right, 0);
    EXPECT_EQ(rect.bottom, 0);
    window->Redraw();
    ExpectColor(25, 25, 0, 0, 255);
    // Text into the empty layer draws nothing and harms nothing.
    const RECT box{0, 0, 50, 20};
    window->DrawLayerText(index, "text", &box, nullptr, 0, 0xFFFFFF, 0, 0);
}

TEST_F(WindowObject, PicturesAreReadOnlyFromBoundedRegularFiles) {
    // A FIFO is never waited on, and a picture that declares more than a skin could use is
    // refused before it is decoded.
    const std::string fifo = Folder().File("fifo.png");
    // Nothing ever writes to this FIFO, so an ordinary blocking open would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string tall = Folder().File("tall.png");
    // One pixel wide, so the file stays small while its height is one over the limit. The picture
    // of exactly kMaxPictureSide must load, which makes the limit inclusive.
    WriteSolidPng(tall, 1, kMaxPictureSide + 1, 1, 0, 0);
    const std::string tallest = Folder().File("tallest.png");
    WriteSolidPng(tallest, 1, kMaxPictureSide, 1, 0, 0);
    // /dev/zero has no end, so a reader that went on until the end of the file would never return.
    for (const std::string& path : {fifo, tall, std::string("/dev/zero")}) {
        EXPECT_LT(window->LoadPicture(path.c_str()), 0) << path;
    }
    EXPECT_EQ(window->LoadPicture(tallest.c_str()), 0);
}

TEST_F(WindowObject, ReadsBackslashAsTheSeparator) {
    std::string path = yellow;
    // Replaces every separator in an absolute path, so the picture loads only if all of them are
    // translated back.
    std::replace(path.begin(), path.end(), '/', '\\');
    ASSERT_EQ(window->LoadPicture(back.c_str()), 0);
    window->InsertPicture(1, 0, 0, path.c_str(), kLayerBlend, kPictureFromFile);
    window->Redraw();
    ExpectColor(5, 5, 255, 255, 0);
}

TEST_F(WindowObject, PaintsOnRedrawAndWhenShown) {
    ASSERT_EQ(window->LoadPicture(back.c_str()), 0);
    EXPECT_EQ(Image(), nullptr); // nothing painted yet
    window->SetVisible(1);       // showing paints, as the extended hint relies on
    ExpectColor(25, 25, 0, 0, 255);
    EXPECT_TRUE(Backend().Window(window->GetHandle())->Visible);

    window->InsertPicture(1, 20, 20, red.c_str(), kLayerBlend, kPictureFromFile);
    // The new layer already exists, but the image still holds the last painted pixels.
    ExpectColor(25, 25, 0, 0, 255); // changes wait for Redraw or the idle loop
    window->Redraw();
    ExpectColor(25, 25, 255, 0, 0);

    window->SetVisible(0);
    EXPECT_FALSE(Backend().Window(window->GetHandle())->Visible);
    // Moving a hidden window keeps its size: -5 plus 100 gives 95, and 300 plus 60 gives 360. A
    // negative position is kept as it is.
    window->SetPosition(-5, 300);
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(window->GetHandle(), &rect));
    EXPECT_EQ(rect.left, -5);
    EXPECT_EQ(rect.top, 300);
    EXPECT_EQ(rect.right, 95);
    EXPECT_EQ(rect.bottom, 360);
}

TEST_F(WindowObject, ChangesWithoutRedrawShowWhenTheLoopIsIdle) {
    ASSERT_EQ(window->LoadPicture(back.c_str()), 0);
    window->SetVisible(1);
    const std::int32_t canvas = window->InsertCanvas(1, 0, 0, 100, 60, kLayerBlend, kCanvasClear);
    // The text ends at row 15 and the red square starts at row 20, so the count of red pixels
    // below sees the text alone.
    const RECT rect{0, 0, 100, 15}; // above the picture
    window->DrawLayerText(canvas, "\xDB\xDB\xDB\xDB\xDB\xDB\xDB\xDB", &rect, nullptr, 0, 0x0000FF,
                          0, 0);
    window->InsertPicture(2, 20, 20, red.c_str(), kLayerBlend, kPictureFromFile);
    ExpectColor(25, 25, 0, 0, 255); // not yet: the loop has not been idle
    // One turn of the loop with nothing else to do paints both changes at once.
    while (g_main_context_iteration(System().Context(), FALSE)) {
    }
    ExpectColor(25, 25, 255, 0, 0);
    EXPECT_GT(CountPixels(Image(), {0, 0, 100, 15}, [](Rgba p) { return p.R > 200 && p.B < 80; }),
              20);

    // A hidden window is painted when it is shown, not while hidden.
    window->SetVisible(0);
    window->DeleteLayer(2);
    EXPECT_TRUE(System().WaitIdle(1000));
    // The deleted square is still in the image, which proves that going idle did not paint the
    // hidden window.
    ExpectColor(25, 25, 255, 0, 0);
    window->SetVisible(1);
    ExpectColor(25, 25, 0, 0, 255);

    // A layer that never was changes nothing and asks for no paint.
    window->DeleteLayer(40);
    window->InsertPicture(3, 20, 20, red.c_str(), kLayerBlend, kPictureFromFile);
    // Paints what is waiting without running the loop.
    System().PaintDirty();
    ExpectColor(25, 25, 255, 0, 0);

    // Texts drawn into a canvas are kept, decoded, for the drivers.
    const auto& layers = System().Skin(window->GetHandle())->Layers().Layers();
    ASSERT_TRUE(layers.contains(1));
    ASSERT_EQ(layers.at(1).Texts.size(), 1u);
    // The eight bytes are stored as UTF-8 letters, decoded as Windows-1251 although no font was
    // given.
    EXPECT_EQ(layers.at(1).Texts[0].Text, "ЫЫЫЫЫЫЫЫ");
    EXPECT_EQ(layers.at(1).Texts[0].Rect.bottom, 15);
    EXPECT_TRUE(layers.at(1).Canvas);
}

TEST_F(WindowObject, KeepsHintsPerLayerAndTheUserFlag) {
    ASSERT_EQ(window->LoadPicture(back.c_str()), 0);
    window->SetLayerHint(0, "line 1\rline 2");
    // A hint for an index without a layer is dropped and creates no layer, as the count of one
    // shows.
    window->SetLayerHint(5, "no such layer");
    auto* skin = System().Skin(window->GetHandle());
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->Layers().Layers().size(), 1u);
    EXPECT_EQ(skin->Layers().Layers().at(0).Hint, "line 1\rline 2");
    // The backend hears of every hint with its layer's area, lowest layer first.
    const int canvas = window->InsertCanvas(3, 10, 12, 20, 30, kLayerBlend, kCanvasClear);
    window->SetLayerHint(canvas, "canvas");
    std::vector<HintView> hints = Backend().Hints(window->GetHandle());
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_EQ(hints[0].Text, "line 1\rline 2");
    EXPECT_EQ(hints[0].Area.right, 100);
    EXPECT_EQ(hints[0].Area.bottom, 60);
    EXPECT_EQ(hints[1].Text, "canvas");
    EXPECT_EQ(hints[1].Area.left, 10);
    EXPECT_EQ(hints[1].Area.top, 12);
    // A hint's area is given by its corners: 10 plus a width of 20 is 30, and 12 plus a height of
    // 30 is 42. This differs from GetLayerRect, which gives the width and height themselves.
    EXPECT_EQ(hints[1].Area.right, 30);
    EXPECT_EQ(hints[1].Area.bottom, 42);
    // A null hint clears the text, and the backend then no longer lists that layer.
    window->SetLayerHint(0, nullptr);
    EXPECT_EQ(skin->Layers().Layers().at(0).Hint, "");
    hints = Backend().Hints(window->GetHandle());
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].Text, "canvas");
    // The hint goes with its layer, so the backend is left with none.
    window->DeleteLayer(canvas);
    EXPECT_TRUE(Backend().Hints(window->GetHandle()).empty());

    EXPECT_EQ(window->GetUserFlag(), 0);
    window->SetUserFlag(1);
    EXPECT_EQ(window->GetUserFlag(), 1);
    window->SetUserFlag(-7);
    EXPECT_EQ(window->GetUserFlag(), -7);
}

TEST_F(WindowObject, UnusedSlotsAndTheBaseInterfaceAreHarmless) {
    EXPECT_EQ(window->Slot7(), 0);
    EXPECT_EQ(window->Slot10(), 0);
    EXPECT_EQ(window->Slot21(), 0);
    EXPECT_EQ(window->Slot34(), 0);
    // Starts as a non-null value, so the check below proves that a failed query overwrites it with
    // null.
    void* object = reinterpret_cast<void*>(1);
    const TGUID other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_NE(window->QueryInterface(other, &object), 0);
    EXPECT_EQ(object, nullptr);
    // This is the well-known identifier of IUnknown. A successful query adds a reference to the
    // fixture's one, so the Release at the end returns 1.
    const TGUID unknown{0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    ASSERT_EQ(window->QueryInterface(unknown, &object), 0);
    EXPECT_EQ(object, window);
    EXPECT_EQ(window->Release(), 1u);
}

TEST_F(WindowObject, DestroyingTheHandleOrTheLastReleaseEndsTheObject) {
    const HWND handle = window->GetHandle();
    // Destroying the handle ends the window although the fixture still holds a reference.
    // Afterwards the calls that take the handle report failure, including a second destroy.
    ASSERT_TRUE(DestroyWindow(handle));
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(DestroyWindow(handle));
    EXPECT_EQ(Backend().Window(handle), nullptr);
    RECT rect{};
    EXPECT_FALSE(GetWindowRect(handle, &rect));

    // A new window starts with no counted reference: two AddRef calls are balanced by two Release
    // calls, and the second returns 0 and destroys the window. A caller that wants to keep the
    // object must call AddRef first, as SetUp does.
    VeskelWND* other = CreateVeskelWND(0, 0, 0, 1, VWF_STANDARD, nullptr, 0, 0);
    const HWND otherHandle = other->GetHandle();
    other->AddRef();
    other->AddRef();
    EXPECT_EQ(other->Release(), 1u);
    EXPECT_TRUE(IsWindow(otherHandle));
    EXPECT_EQ(other->Release(), 0u);
    EXPECT_FALSE(IsWindow(otherHandle));
}

} // namespace
} // namespace nimbora::test
