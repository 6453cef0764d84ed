// Text drawn into a layer: its rectangle, line breaks, colours, effects, code pages and fonts.

#include "host/SystemServices.h"
#include "host/VeskelEx.h"
#include "host/VeskelSDK.h"
#include "shell/veskelex/SkinnedWindow.h"
#include "tests/shell/veskelex/ShellTest.h"

#include <cstdint>
#include <cstring>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

// These tests draw text through a window's canvas layer and judge the result by its pixels. SetUp
// gives the window a white 240 by 120 background, so whatever is darker or coloured came from the
// text. Draw replaces layer 1 with a new canvas, draws one text, repaints the window and hands
// back a separate copy of the image. The tests then count pixels of one colour class inside or
// outside an area, or compare two copies byte for byte. The test of the hidden window drives the
// layer itself, because it has to look at the canvas before anything is painted.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kRed = 0x0000FF; // colours are 0x00BBGGRR
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0xFF0000;

// White sums to 765, so the limit leaves out faint smoothed edges: a grey of 220 sums to 660 and
// is not ink, one of 199 sums to 597 and is. Pure red, green or blue sums to 255, so coloured text
// and effects count as ink too.
bool Ink(Rgba p) {
    return p.R + p.G + p.B < 600;
}
// The gap between 150 and 100 leaves out blended edge pixels: red half mixed with white is about
// (255, 128, 128) and does not count. The three colour tests therefore never claim the same pixel.
bool Reddish(Rgba p) {
    return p.R > 150 && p.G < 100 && p.B < 100;
}
bool Greenish(Rgba p) {
    return p.G > 150 && p.R < 100 && p.B < 100;
}
bool Bluish(Rgba p) {
    return p.B > 150 && p.R < 100 && p.G < 100;
}

class TextDrawing : public ShellTest {
protected:
    // The window is never shown here, so tests start with a hidden one, and Draw depends on Redraw
    // painting it all the same. A failed ASSERT in SetUp makes GoogleTest skip the test body, so
    // no test runs without its white background.
    void SetUp() override {
        ShellTest::SetUp();
        const std::string back = Folder().File("white.png");
        WriteSolidPng(back, 240, 120, 1, 1, 1);
        window = CreateVeskelWND(0, 0, 0, 1, VWF_STANDARD, nullptr, 0, 0);
        ASSERT_EQ(window->LoadPicture(back.c_str()), 0);
        font = Font(-20, 400, 204);
    }
    // Fonts live until the end of the test, so a handle made inside a call to Draw needs no
    // clean-up of its own.
    void TearDown() override {
        for (HFONT f : fonts) {
            DeleteObject(f);
        }
        ShellTest::TearDown();
    }

    // The face is fixed, so two pictures differ only by the properties passed in. Each handle is
    // recorded for TearDown, which lets tests create fonts inline.
    HFONT Font(int height, int weight, DWORD charSet, DWORD italic = 0, DWORD underline = 0) {
        HFONT f = CreateFontA(height, 0, 0, 0, weight, italic, underline, 0, charSet, 0, 0, 0, 0,
                              "DejaVu Sans");
        fonts.push_back(f);
        return f;
    }

    // The window's image after drawing the text into a fresh canvas over the background.
    SurfacePtr Draw(const char* text, RECT rect, HFONT with, std::uint32_t color = kBlack,
                    int effect = 0, std::uint32_t effectColor = 0, RECT canvas = {0, 0, 240, 120}) {
        // The old canvas must go first: inserting at an index in use moves the existing layer up,
        // and the previous text would stay visible. On the first call there is no layer 1 and the
        // deletion does nothing.
        window->DeleteLayer(1);
        const int layer = window->InsertCanvas(1, canvas.left, canvas.top, canvas.right,
                                               canvas.bottom, kLayerBlend, kCanvasClear);
        window->DrawLayerText(layer, text, &rect, with, 0, color, effect, effectColor);
        window->Redraw();
        cairo_surface_t* image = Backend().Image(window->GetHandle());
        // The next Draw repaints the same window, so a test that compares two results needs each
        // one in a surface of its own.
        SurfacePtr copy = NewImage(240, 120);
        CairoPtr cr(cairo_create(copy.get()));
        cairo_set_source_surface(cr.get(), image, 0, 0);
        cairo_paint(cr.get());
        return copy;
    }

    // Cairo has to finish pending drawing before the bytes are read directly. The length comes
    // from the first surface alone, so both must have the same format and size, as the 240 by 120
    // images from NewImage do.
    static bool Same(cairo_surface_t* a, cairo_surface_t* b) {
        cairo_surface_flush(a);
        cairo_surface_flush(b);
        return std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                           static_cast<std::size_t>(cairo_image_surface_get_stride(a)) *
                               cairo_image_surface_get_height(a)) == 0;
    }

    // Rows of the image that hold ink: the first and one past the last.
    static std::pair<int, int> InkRows(cairo_surface_t* image) {
        // Scans strips one pixel high. Blank rows between two lines of text do not end the span:
        // ink in rows 14 to 28 and 38 to 52 gives {14, 53}. An image without ink gives {-1, -1}.
        int first = -1;
        int last = -1;
        for (int y = 0; y < 120; ++y) {
            if (CountPixels(image, {0, y, 240, y + 1}, Ink) > 0) {
                if (first < 0) {
                    first = y;
                }
                last = y + 1;
            }
        }
        return {first, last};
    }

    // Full-width bands above and below, then the left and right parts of the rows between them, so
    // no pixel is counted twice. For {20, 20, 120, 50} the areas are 4800, 16800, 600 and 3600
    // pixels, which is the whole 28800 less the rectangle's 3000.
    static int InkOutside(cairo_surface_t* image, RECT r) {
        return CountPixels(image, {0, 0, 240, r.top}, Ink) +
               CountPixels(image, {0, r.bottom, 240, 120}, Ink) +
               CountPixels(image, {0, r.top, r.left, r.bottom}, Ink) +
               CountPixels(image, {r.right, r.top, 240, r.bottom}, Ink);
    }

    VeskelWND* window = nullptr;
    HFONT font = nullptr;
    std::vector<HFONT> fonts;
};

// The text is far too long for a line of 100 pixels, so it would spill if it were not clipped or
// wrapped. The first check matters as well: a blank picture would pass the second.
TEST_F(TextDrawing, StaysInsideItsRectangle) {
    const RECT rect{20, 20, 120, 50};
    const SurfacePtr image =
        Draw("Rain and wind all week long, rain and wind all week long", rect, font);
    EXPECT_GT(CountPixels(image.get(), rect, Ink), 100);
    EXPECT_EQ(InkOutside(image.get(), rect), 0);
}

// The canvas covers 50..150 by 40..90 of the window, so the text belongs at 10, 10 within it. Were
// the rectangle measured from the canvas corner, the text would start at 110, 90 in the window,
// already below the canvas, and leave no ink.
TEST_F(TextDrawing, TakesItsRectangleInWindowCoordinates) {
    const RECT rect{60, 50, 140, 80};
    const SurfacePtr image = Draw("Wind", rect, font, kBlack, 0, 0, {50, 40, 100, 50});
    EXPECT_GT(CountPixels(image.get(), rect, Ink), 50);
    EXPECT_EQ(InkOutside(image.get(), rect), 0);
}

// Both texts hold the same letters, so their first ink row must agree and only the last may move
// down. The final comparison shows that a carriage return with a line feed is one break, not two.
TEST_F(TextDrawing, ACarriageReturnBreaksTheLine) {
    const RECT rect{10, 10, 230, 115};
    const auto one = InkRows(Draw("Ab Ab", rect, font).get());
    const SurfacePtr broken = Draw("Ab\rAb", rect, font);
    const auto two = InkRows(broken.get());
    EXPECT_EQ(one.first, two.first);
    EXPECT_GE(two.second - one.second, 15); // a second line below the first
    EXPECT_TRUE(Same(broken.get(), Draw("Ab\r\nAb", rect, font).get()));
}

TEST_F(TextDrawing, DrawsInTheColourAndTheEffectInItsColour) {
    const RECT rect{10, 10, 230, 110};
    const char* text = "Effect";
    // An effect colour is passed although the effect is teNone; finding no red shows that it is
    // ignored.
    const SurfacePtr plain = Draw(text, rect, font, kBlue, teNone, kRed);
    EXPECT_GT(CountPixels(plain.get(), rect, Bluish), 30);
    EXPECT_EQ(CountPixels(plain.get(), rect, Reddish), 0);

    // Blue must survive next to the effect's colour, which shows that the shadow or outline does
    // not cover the text itself.
    const SurfacePtr shadow = Draw(text, rect, font, kBlue, teShadow, kRed);
    EXPECT_GT(CountPixels(shadow.get(), rect, Bluish), 30);
    EXPECT_GT(CountPixels(shadow.get(), rect, Reddish), 10);

    const SurfacePtr outline = Draw(text, rect, font, kBlue, teOutline, kGreen);
    EXPECT_GT(CountPixels(outline.get(), rect, Bluish), 10);
    EXPECT_GT(CountPixels(outline.get(), rect, Greenish), 30);

    // An unknown effect draws the text alone.
    EXPECT_TRUE(Same(Draw(text, rect, font, kBlue, 9, kRed).get(), plain.get()));
}

// A window that is not on the screen (a hint nobody hovered) keeps no pixels for its
// canvases: they are made when it is shown, with what was drawn into them meanwhile, and look
// as they would have had they been drawn on the screen.
TEST_F(TextDrawing, AHiddenWindowsCanvasIsMadeWhenItIsShownWithItsTexts) {
    // The two areas do not overlap, so each text's colours can be counted separately.
    const RECT top{10, 10, 230, 55};
    const RECT bottom{10, 65, 230, 110};
    // A failed ASSERT inside the lambda leaves only the lambda, not the test. It runs once while
    // the window is hidden and once while it is shown, with identical calls.
    const auto drawBoth = [&] {
        window->DeleteLayer(1);
        ASSERT_EQ(window->InsertCanvas(1, 0, 0, 240, 120, kLayerBlend, kCanvasClear), 1);
        window->DrawLayerText(1, "Upper", &top, font, 0, kRed, 0, 0);
        window->DrawLayerText(1, "Lower", &bottom, font, 0, kBlue, teShadow, kGreen);
    };
    // Looks the layer up on each call, because drawBoth deletes and recreates it and a kept
    // reference would dangle.
    const auto canvas = [&]() -> const Layer& {
        return static_cast<SkinnedWindow*>(window)->Layers().Layers().at(1);
    };
    drawBoth();
    // While hidden, the layer knows its size and its two texts but has no image.
    EXPECT_EQ(canvas().Image, nullptr);
    RECT size{};
    ASSERT_TRUE(window->GetLayerRect(1, &size));
    EXPECT_EQ(size.right, 240);
    EXPECT_EQ(size.bottom, 120);
    EXPECT_EQ(canvas().Texts.size(), 2u);

    // Showing is enough to create the canvas and paint; there is no Redraw before the copy is
    // taken.
    window->SetVisible(1);
    ASSERT_NE(canvas().Image, nullptr);
    const SurfacePtr shown = NewImage(240, 120);
    {
        CairoPtr cr(cairo_create(shown.get()));
        cairo_set_source_surface(cr.get(), Backend().Image(window->GetHandle()), 0, 0);
        cairo_paint(cr.get());
    }
    EXPECT_GT(CountPixels(shown.get(), top, Reddish), 30);
    EXPECT_EQ(CountPixels(shown.get(), top, Bluish), 0);
    EXPECT_GT(CountPixels(shown.get(), bottom, Bluish), 30);
    EXPECT_GT(CountPixels(shown.get(), bottom, Greenish), 10);

    // The same drawn while the window is on the screen gives the same pixels.
    drawBoth();
    // With the window on the screen the canvas has its pixels at once, before Redraw.
    EXPECT_NE(canvas().Image, nullptr);
    window->Redraw();
    const SurfacePtr direct = NewImage(240, 120);
    {
        CairoPtr cr(cairo_create(direct.get()));
        cairo_set_source_surface(cr.get(), Backend().Image(window->GetHandle()), 0, 0);
        cairo_paint(cr.get());
    }
    EXPECT_TRUE(Same(shown.get(), direct.get()));
}

TEST_F(TextDrawing, DecodesBytesWithTheCodePageOfTheFont) {
    const RECT rect{10, 10, 230, 110};
    // One byte per letter, and not valid UTF-8: 0xCF opens a two-byte sequence, but 0xF0 cannot
    // continue it. The font's character set therefore decides how the bytes are read.
    const char* cp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2"; // "Привет"
    const SurfacePtr cyrillic = Draw(cp1251, rect, Font(-20, 400, 204));
    const SurfacePtr western = Draw(cp1251, rect, Font(-20, 400, 0));
    // Valid UTF-8 is recognised even with a western font, so it matches the Cyrillic picture.
    // Character set 1 in the next line reads the bytes as 204 does.
    const SurfacePtr utf8 = Draw("Привет", rect, Font(-20, 400, 0));
    const SurfacePtr shellDefault = Draw(cp1251, rect, Font(-20, 400, 1));
    EXPECT_TRUE(Same(cyrillic.get(), utf8.get()));
    EXPECT_TRUE(Same(cyrillic.get(), shellDefault.get()));
    EXPECT_FALSE(Same(cyrillic.get(), western.get()));
    // The western reading of the same bytes, spelled out in UTF-8 and drawn with a Cyrillic font,
    // gives the same picture: the character set affects decoding, not the glyphs.
    EXPECT_TRUE(Same(western.get(), Draw("Ïðèâåò", rect, Font(-20, 400, 204)).get()));
    // UTF-8 bytes read as Windows-1251 would be "РџСЂРёРІРµС‚"; they are not.
    EXPECT_FALSE(Same(utf8.get(), Draw("РџСЂРёРІРµС‚", rect, Font(-20, 400, 0)).get()));
}

TEST_F(TextDrawing, KeepsAUtf8TownNameInACodePageTemplate) {
    const RECT rect{10, 10, 230, 110};
    // The label is in Windows-1251 and the name after it in UTF-8. Decoding the whole string in
    // either one would garble the other half, so the two parts have to be told apart within one
    // text.
    const SurfacePtr mixed = Draw("\xC3\xEE\xF0\xEE\xE4: Москва", rect, font);
    EXPECT_TRUE(Same(mixed.get(), Draw("Город: Москва", rect, font).get()));
}

TEST_F(TextDrawing, FollowsTheFontsSizeWeightAndStyle) {
    const RECT rect{10, 10, 230, 110};
    const auto ink = [&](HFONT f) {
        return CountPixels(Draw("Weather", rect, f).get(), rect, Ink);
    };
    // Growing from 20 to 30 scales the glyph area by about 2.25, so the limit of 1.5 leaves room
    // for smoothing. Italic is compared by picture instead, since slanting need not change the
    // amount of ink.
    const int regular = ink(Font(-20, 400, 0));
    EXPECT_GT(ink(Font(-30, 400, 0)), regular * 3 / 2);
    EXPECT_GT(ink(Font(-20, 700, 0)), regular * 11 / 10);
    EXPECT_GT(ink(Font(-20, 400, 0, 0, 1)), regular); // underline
    EXPECT_FALSE(Same(Draw("Weather", rect, Font(-20, 400, 0, 1)).get(),
                      Draw("Weather", rect, Font(-20, 400, 0)).get()));
}

TEST_F(TextDrawing, HugeTextsAndUnknownFontsGiveANeutralResult) {
    const RECT rect{10, 10, 230, 110};
    // Two million letters without a space or a break offer no place to wrap, yet the result must
    // stay within the rectangle.
    const std::string huge(2 * 1024 * 1024, 'w');
    const SurfacePtr image = Draw(huge.c_str(), rect, font);
    EXPECT_GT(CountPixels(image.get(), rect, Ink), 100);
    EXPECT_EQ(InkOutside(image.get(), rect), 0);

    // Neither a null handle nor one that Font did not create may stop the text from being drawn.
    for (HFONT unknown : {static_cast<HFONT>(nullptr), reinterpret_cast<HFONT>(0x1234)}) {
        EXPECT_GT(CountPixels(Draw("Any", rect, unknown).get(), rect, Ink), 10);
    }
    // Empty and inverted rectangles draw nothing.
    for (const RECT r : {RECT{50, 50, 50, 90}, RECT{90, 90, 10, 10}}) {
        EXPECT_EQ(CountPixels(Draw("Any", r, font).get(), {0, 0, 240, 120}, Ink), 0);
    }
}

TEST_F(TextDrawing, RectanglesAndCanvasPlacesFromAnywhereAreClippedWithoutOverflow) {
    // Rectangles and canvas places come from settings and may hold any 32-bit values. Each
    // case shows what is left of the text: the same picture as a tame rectangle, ink only
    // inside an area, or nothing at all.
    constexpr LONG kMin = INT32_MIN;
    constexpr LONG kMax = INT32_MAX;
    const RECT whole{0, 0, 240, 120};
    const RECT none{0, 0, 0, 0};
    // The loop tests SameAs first, then InkInside, and takes a right edge above 0 to mean that the
    // field is set. With both left as none, the case demands a picture without ink.
    struct Case {
        const char* Name;
        RECT Rect;
        RECT Canvas;    // place and size as InsertCanvas takes them
        RECT SameAs;    // when not empty: looks exactly like this rectangle on the window
        RECT InkInside; // when not empty: some ink, and none outside; else no ink at all
    };
    // Ten times 214748365 is 2147483650, just above the 32-bit limit of 2147483647, and a width
    // from kMin to 172 is 2147483820. A canvas placed at kMax overflows as soon as its width is
    // added. In the last case text and canvas do overlap, but both lie far beyond the window.
    const Case cases[] = {
        {"wider than any canvas", {0, 0, kMax, 100}, whole, {0, 0, 240, 100}, none},
        {"ten times its width overflows", {0, 0, 214748365, 100}, whole, {0, 0, 240, 100}, none},
        {"reaching to the end of the range", {10, 10, kMax, kMax}, whole, {10, 10, 240, 120}, none},
        {"width beyond 32 bits", {kMin, 4, 172, 22}, whole, none, none},
        {"the whole range", {kMin, kMin, kMax, kMax}, whole, none, none},
        {"at the far right end", {kMax - 10, 0, kMax, 100}, whole, none, none},
        {"at the far bottom end", {0, kMax - 10, 200, kMax}, whole, none, none},
        {"starting left of the canvas", {-30, 10, 200, 60}, whole, none, {0, 10, 200, 60}},
        {"starting above the canvas", {10, -12, 230, 60}, whole, none, {10, 0, 230, 60}},
        {"canvas at the start of the range",
         {10, 10, 230, 110},
         {kMin, kMin, 240, 120},
         none,
         none},
        {"canvas at the end of the range", {10, 10, 230, 110}, {kMax, kMax, 240, 120}, none, none},
        {"canvas near the end, text beyond it",
         {kMax - 5, 10, kMax, 110},
         {kMax - 100, 0, 240, 120},
         none,
         none},
    };
    const char* text = "Rain and wind";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The outline reaches past the glyphs, so the cases check the clipping of the effect
        // together with that of the text.
        const SurfacePtr image = Draw(text, c.Rect, font, kBlack, teOutline, kRed, c.Canvas);
        if (c.SameAs.right > 0) {
            EXPECT_TRUE(
                Same(image.get(), Draw(text, c.SameAs, font, kBlack, teOutline, kRed).get()));
            EXPECT_GT(CountPixels(image.get(), c.SameAs, Ink), 50);
        } else if (c.InkInside.right > 0) {
            EXPECT_GT(CountPixels(image.get(), c.InkInside, Ink), 20);
            EXPECT_EQ(InkOutside(image.get(), c.InkInside), 0);
        } else {
            EXPECT_EQ(CountPixels(image.get(), whole, Ink), 0);
        }
    }
}

} // namespace
} // namespace nimbora::test
