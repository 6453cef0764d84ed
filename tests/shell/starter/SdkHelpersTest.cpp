// CreateCfgFont's arithmetic and SwapRB. The window library's device context and font
// creation are replaced by the recording ones below: the executable's definitions take the
// place of the library's when libstarter calls them. MulDiv is the window library's own.

#include "host/SystemServices.h"
#include "host/VeskelSDK.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// What CreateFontA was asked for. The face is copied into a string, so it can be checked after the
// caller's buffer is gone.
struct FontRequest {
    int Height, Width, Escapement, Orientation, Weight;
    DWORD Italic, Underline, StrikeOut, CharSet, OutPrecision, ClipPrecision, Quality,
        PitchAndFamily;
    std::string Face;
};

// Filled by the replacement functions below and reset by the tests. The two windows start as 1,
// not null, because null is the expected argument: a call that was not made cannot pass for one
// made with null.
struct Recorder {
    int PixelsPerInch = 96;
    int GetDcCalls = 0;
    int ReleaseDcCalls = 0;
    HDC ReleasedDc = nullptr;
    HWND ReleasedWindow = reinterpret_cast<HWND>(1);
    HWND AskedWindow = reinterpret_cast<HWND>(1);
    int CapsIndex = 0;
    HDC CapsDc = nullptr;
    int CreateCalls = 0;
    FontRequest Request{};
};

Recorder recorder;
// Only the addresses of these two serve, as handles that the tests can recognise.
int fontObject;
int desktopDc;

} // namespace

extern "C" {

HDC VESKEL_STDCALL GetDC(HWND window) {
    ++recorder.GetDcCalls;
    recorder.AskedWindow = window;
    return reinterpret_cast<HDC>(&desktopDc);
}

int VESKEL_STDCALL ReleaseDC(HWND window, HDC dc) {
    ++recorder.ReleaseDcCalls;
    recorder.ReleasedWindow = window;
    recorder.ReleasedDc = dc;
    return 1;
}

// Other indexes give 0, so a height computed from the wrong one would come out wrong.
int VESKEL_STDCALL GetDeviceCaps(HDC dc, int index) {
    recorder.CapsDc = dc;
    recorder.CapsIndex = index;
    return index == LOGPIXELSY ? recorder.PixelsPerInch : 0;
}

// A null face is recorded as "(null)", since a string cannot be built from a null pointer.
HFONT VESKEL_STDCALL CreateFontA(int height, int width, int escapement, int orientation, int weight,
                                 DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                                 DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                                 DWORD pitchAndFamily, const char* face) {
    ++recorder.CreateCalls;
    recorder.Request = FontRequest{height,         width,
                                   escapement,     orientation,
                                   weight,         italic,
                                   underline,      strikeOut,
                                   charSet,        outPrecision,
                                   clipPrecision,  quality,
                                   pitchAndFamily, face == nullptr ? "(null)" : face};
    return reinterpret_cast<HFONT>(&fontObject);
}

} // extern "C"

namespace nimbora::shell {
namespace {

// The record starts zeroed and the copy leaves out the last byte, so the face ends in a zero even
// when the name is too long.
TCfgFont Font(const char* face, int pointSize, int style, int charSet) {
    TCfgFont font{};
    std::strncpy(font.FaceName, face, sizeof font.FaceName - 1);
    font.PointSize = pointSize;
    font.Style = style;
    font.CharSet = charSet;
    return font;
}

// Starts from a fresh recorder, so the counts after it belong to this one call. The returned
// request is a copy and survives the next reset.
FontRequest Create(const TCfgFont& font, int pixelsPerInch) {
    recorder = Recorder{};
    recorder.PixelsPerInch = pixelsPerInch;
    EXPECT_EQ(CreateCfgFont(&font), reinterpret_cast<HFONT>(&fontObject));
    EXPECT_EQ(recorder.CreateCalls, 1);
    return recorder.Request;
}

// The height is minus points times pixels per inch over 72. 10 pt at 96 is 13.33, giving -13; 11
// pt is 14.67, giving -15; 3 pt at 108 is 4.5, giving -5. INT_MIN negated does not fit an int, so
// INT_MAX is expected.
TEST(CreateCfgFont, HeightIsThePointSizeInDesktopPixelsNegated) {
    struct Case {
        int PointSize;
        int PixelsPerInch;
        int Height;
    };
    const Case cases[] = {
        {9, 96, -12},  {10, 96, -13}, {11, 96, -15},          {8, 96, -11},
        {9, 120, -15}, {7, 120, -12}, {12, 72, -12},          {0, 96, 0},
        {3, 108, -5},  {-3, 108, 5},  {INT_MIN, 72, INT_MAX}, // halves round away from zero
    };
    for (const Case& c : cases) {
        const FontRequest request = Create(Font("Arial", c.PointSize, 0, 1), c.PixelsPerInch);
        EXPECT_EQ(request.Height, c.Height) << c.PointSize << " pt at " << c.PixelsPerInch;
    }
}

// A null window means the whole screen. The context released must be the one obtained, and with
// the same window.
TEST(CreateCfgFont, AsksTheDesktopsDeviceContextAndGivesItBack) {
    Create(Font("Arial", 9, 0, 1), 96);
    EXPECT_EQ(recorder.GetDcCalls, 1);
    EXPECT_EQ(recorder.AskedWindow, nullptr);
    EXPECT_EQ(recorder.CapsIndex, LOGPIXELSY);
    EXPECT_EQ(recorder.CapsDc, reinterpret_cast<HDC>(&desktopDc));
    EXPECT_EQ(recorder.ReleaseDcCalls, 1);
    EXPECT_EQ(recorder.ReleasedWindow, nullptr);
    EXPECT_EQ(recorder.ReleasedDc, reinterpret_cast<HDC>(&desktopDc));
}

// The weight is 700 for each whole hundred of the style: 199 gives 700 and 400 gives 2800. Italic
// and underline are the bits 16 and 1 of the whole style, not of what is left after the hundreds:
// 400 is 256 + 128 + 16, so it is italic. For INT_MAX, 21474836 times 700 is far beyond an int.
TEST(CreateCfgFont, StyleGivesWeightItalicAndUnderline) {
    struct Case {
        int Style;
        int Weight;
        DWORD Italic;
        DWORD Underline;
    };
    const Case cases[] = {
        {0, 0, 0, 0},     {100, 700, 0, 0},  {117, 700, 1, 1},         {16, 0, 1, 0}, {1, 0, 0, 1},
        {199, 700, 0, 1}, {400, 2800, 1, 0}, {INT_MAX, INT_MAX, 1, 1}, // weight beyond 32 bits is
                                                                       // cut to the largest
    };
    for (const Case& c : cases) {
        const FontRequest request = Create(Font("Arial", 9, c.Style, 1), 96);
        EXPECT_EQ(request.Weight, c.Weight) << c.Style;
        EXPECT_EQ(request.Italic, c.Italic) << c.Style;
        EXPECT_EQ(request.Underline, c.Underline) << c.Style;
    }
}

// The face is given as single-byte code page text and must arrive byte for byte, without
// conversion.
TEST(CreateCfgFont, FaceAndCharsetPassAndTheRestIsZero) {
    const FontRequest request = Create(Font("\xCF\xF0\xE8\xEC\xE5\xF0", 9, 117, 204), 96);
    EXPECT_EQ(request.Face, "\xCF\xF0\xE8\xEC\xE5\xF0");
    EXPECT_EQ(request.CharSet, 204u);
    EXPECT_EQ(request.Width, 0);
    EXPECT_EQ(request.Escapement, 0);
    EXPECT_EQ(request.Orientation, 0);
    EXPECT_EQ(request.StrikeOut, 0u);
    EXPECT_EQ(request.OutPrecision, 0u);
    EXPECT_EQ(request.ClipPrecision, 0u);
    EXPECT_EQ(request.Quality, 0u);
    EXPECT_EQ(request.PitchAndFamily, 0u);
}

TEST(CreateCfgFont, FaceWithoutItsZeroIsCutToTheRecord) {
    TCfgFont font = Font("", 9, 0, 1);
    // Overwrites the ending zero too, so the name has no end within its field. Reading it as a
    // plain string would run on into the next fields; 31 letters are expected instead.
    std::memset(font.FaceName, 'F', sizeof font.FaceName);
    EXPECT_EQ(Create(font, 96).Face, std::string(31, 'F'));
}

TEST(CreateCfgFont, NoRecordNoFont) {
    recorder = Recorder{};
    EXPECT_EQ(CreateCfgFont(nullptr), nullptr);
    EXPECT_EQ(recorder.CreateCalls, 0);
    // Leaves open whether a device context is asked for at all, but one that was obtained must be
    // given back.
    EXPECT_EQ(recorder.GetDcCalls, recorder.ReleaseDcCalls);
}

// In 0x12345678 the bytes 34 and 78 change places, 56 stays and 12 is dropped, which gives
// 0x00785634. Swapping twice therefore restores the colour except for its highest byte.
TEST(SwapRB, ExchangesRedAndBlueAndClearsTheHighestByte) {
    struct Case {
        std::uint32_t Color;
        std::uint32_t Swapped;
    };
    const Case cases[] = {
        {0x12345678, 0x00785634}, {0x00FF0000, 0x000000FF}, {0x000000FF, 0x00FF0000},
        {0x0000FF00, 0x0000FF00}, {0xFFFFFFFF, 0x00FFFFFF}, {0x00000000, 0x00000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SwapRB(c.Color), c.Swapped) << std::hex << c.Color;
        EXPECT_EQ(SwapRB(SwapRB(c.Color)), c.Color & 0x00FFFFFF) << std::hex << c.Color;
    }
}

} // namespace
} // namespace nimbora::shell
