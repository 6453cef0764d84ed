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

struct FontRequest {
    int height, width, escapement, orientation, weight;
    DWORD italic, underline, strikeOut, charSet, outPrecision, clipPrecision, quality,
        pitchAndFamily;
    std::string face;
};

struct Recorder {
    int pixelsPerInch = 96;
    int getDcCalls = 0;
    int releaseDcCalls = 0;
    HDC releasedDc = nullptr;
    HWND releasedWindow = reinterpret_cast<HWND>(1);
    HWND askedWindow = reinterpret_cast<HWND>(1);
    int capsIndex = 0;
    HDC capsDc = nullptr;
    int createCalls = 0;
    FontRequest request{};
};

Recorder recorder;
int fontObject;
int desktopDc;

} // namespace

extern "C" {

HDC VESKEL_STDCALL GetDC(HWND window) {
    ++recorder.getDcCalls;
    recorder.askedWindow = window;
    return reinterpret_cast<HDC>(&desktopDc);
}

int VESKEL_STDCALL ReleaseDC(HWND window, HDC dc) {
    ++recorder.releaseDcCalls;
    recorder.releasedWindow = window;
    recorder.releasedDc = dc;
    return 1;
}

int VESKEL_STDCALL GetDeviceCaps(HDC dc, int index) {
    recorder.capsDc = dc;
    recorder.capsIndex = index;
    return index == LOGPIXELSY ? recorder.pixelsPerInch : 0;
}

HFONT VESKEL_STDCALL CreateFontA(int height, int width, int escapement, int orientation, int weight,
                                 DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                                 DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                                 DWORD pitchAndFamily, const char* face) {
    ++recorder.createCalls;
    recorder.request = FontRequest{height,         width,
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

TCfgFont Font(const char* face, int pointSize, int style, int charSet) {
    TCfgFont font{};
    std::strncpy(font.FaceName, face, sizeof font.FaceName - 1);
    font.PointSize = pointSize;
    font.Style = style;
    font.CharSet = charSet;
    return font;
}

FontRequest Create(const TCfgFont& font, int pixelsPerInch) {
    recorder = Recorder{};
    recorder.pixelsPerInch = pixelsPerInch;
    EXPECT_EQ(CreateCfgFont(&font), reinterpret_cast<HFONT>(&fontObject));
    EXPECT_EQ(recorder.createCalls, 1);
    return recorder.request;
}

TEST(CreateCfgFont, HeightIsThePointSizeInDesktopPixelsNegated) {
    struct Case {
        int pointSize;
        int pixelsPerInch;
        int height;
    };
    const Case cases[] = {
        {9, 96, -12},  {10, 96, -13}, {11, 96, -15},          {8, 96, -11},
        {9, 120, -15}, {7, 120, -12}, {12, 72, -12},          {0, 96, 0},
        {3, 108, -5},  {-3, 108, 5},  {INT_MIN, 72, INT_MAX}, // halves round away from zero
    };
    for (const Case& c : cases) {
        const FontRequest request = Create(Font("Arial", c.pointSize, 0, 1), c.pixelsPerInch);
        EXPECT_EQ(request.height, c.height) << c.pointSize << " pt at " << c.pixelsPerInch;
    }
}

TEST(CreateCfgFont, AsksTheDesktopsDeviceContextAndGivesItBack) {
    Create(Font("Arial", 9, 0, 1), 96);
    EXPECT_EQ(recorder.getDcCalls, 1);
    EXPECT_EQ(recorder.askedWindow, nullptr);
    EXPECT_EQ(recorder.capsIndex, LOGPIXELSY);
    EXPECT_EQ(recorder.capsDc, reinterpret_cast<HDC>(&desktopDc));
    EXPECT_EQ(recorder.releaseDcCalls, 1);
    EXPECT_EQ(recorder.releasedWindow, nullptr);
    EXPECT_EQ(recorder.releasedDc, reinterpret_cast<HDC>(&desktopDc));
}

TEST(CreateCfgFont, StyleGivesWeightItalicAndUnderline) {
    struct Case {
        int style;
        int weight;
        DWORD italic;
        DWORD underline;
    };
    const Case cases[] = {
        {0, 0, 0, 0},     {100, 700, 0, 0},  {117, 700, 1, 1},         {16, 0, 1, 0}, {1, 0, 0, 1},
        {199, 700, 0, 1}, {400, 2800, 1, 0}, {INT_MAX, INT_MAX, 1, 1}, // weight beyond 32 bits is
                                                                       // cut to the largest
    };
    for (const Case& c : cases) {
        const FontRequest request = Create(Font("Arial", 9, c.style, 1), 96);
        EXPECT_EQ(request.weight, c.weight) << c.style;
        EXPECT_EQ(request.italic, c.italic) << c.style;
        EXPECT_EQ(request.underline, c.underline) << c.style;
    }
}

TEST(CreateCfgFont, FaceAndCharsetPassAndTheRestIsZero) {
    const FontRequest request = Create(Font("\xCF\xF0\xE8\xEC\xE5\xF0", 9, 117, 204), 96);
    EXPECT_EQ(request.face, "\xCF\xF0\xE8\xEC\xE5\xF0");
    EXPECT_EQ(request.charSet, 204u);
    EXPECT_EQ(request.width, 0);
    EXPECT_EQ(request.escapement, 0);
    EXPECT_EQ(request.orientation, 0);
    EXPECT_EQ(request.strikeOut, 0u);
    EXPECT_EQ(request.outPrecision, 0u);
    EXPECT_EQ(request.clipPrecision, 0u);
    EXPECT_EQ(request.quality, 0u);
    EXPECT_EQ(request.pitchAndFamily, 0u);
}

TEST(CreateCfgFont, FaceWithoutItsZeroIsCutToTheRecord) {
    TCfgFont font = Font("", 9, 0, 1);
    std::memset(font.FaceName, 'F', sizeof font.FaceName);
    EXPECT_EQ(Create(font, 96).face, std::string(31, 'F'));
}

TEST(CreateCfgFont, NoRecordNoFont) {
    recorder = Recorder{};
    EXPECT_EQ(CreateCfgFont(nullptr), nullptr);
    EXPECT_EQ(recorder.createCalls, 0);
    EXPECT_EQ(recorder.getDcCalls, recorder.releaseDcCalls);
}

TEST(SwapRB, ExchangesRedAndBlueAndClearsTheHighestByte) {
    struct Case {
        std::uint32_t color;
        std::uint32_t swapped;
    };
    const Case cases[] = {
        {0x12345678, 0x00785634}, {0x00FF0000, 0x000000FF}, {0x000000FF, 0x00FF0000},
        {0x0000FF00, 0x0000FF00}, {0xFFFFFFFF, 0x00FFFFFF}, {0x00000000, 0x00000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SwapRB(c.color), c.swapped) << std::hex << c.color;
        EXPECT_EQ(SwapRB(SwapRB(c.color)), c.color & 0x00FFFFFF) << std::hex << c.color;
    }
}

} // namespace
} // namespace nimbora::shell
