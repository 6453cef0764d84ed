// Message boxes, opening addresses, fonts and the device context.

#include "host/SystemServices.h"
#include "shell/veskelex/Font.h"
#include "tests/shell/veskelex/ShellTest.h"

#include <climits>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

using DesktopServices = ShellTest;

// One answer is queued for two boxes: the first takes the 2, and the second falls back to IDOK.
TEST_F(DesktopServices, MessageBoxesAreAnsweredAndRecorded) {
    Backend().QueueMessageBoxAnswer(2);
    EXPECT_EQ(MessageBoxA(nullptr, "Oops \rsomething", "Error", MB_ICONWARNING | MB_TOPMOST), 2);
    EXPECT_EQ(MessageBoxA(nullptr, "second", nullptr, MB_OK), IDOK); // nothing queued
    ASSERT_EQ(Backend().MessageBoxes().size(), 2u);
    const MessageBoxRecord& first = Backend().MessageBoxes()[0];
    EXPECT_EQ(first.Text, "Oops \rsomething");
    EXPECT_EQ(first.Caption, "Error");
    EXPECT_EQ(first.Type, MB_ICONWARNING | MB_TOPMOST);
    EXPECT_EQ(first.Answer, 2);
    EXPECT_EQ(Backend().MessageBoxes()[1].Caption, "Error"); // the platform's default caption
}

TEST_F(DesktopServices, OpensWebAddressesOnly) {
    const auto open = [](const char* verb, const char* file) {
        // ShellExecuteA reports success as a value above 32, so the result is compared as a number
        // and not used as a handle.
        return reinterpret_cast<std::intptr_t>(
            ShellExecuteA(nullptr, verb, file, nullptr, nullptr, SW_SHOW));
    };
    EXPECT_GT(open("open", "http://pda.nimbora.example/e27612.htm"), 32);
    EXPECT_GT(open(nullptr, "HTTPS://nimbora.example/towns5/1.htm?a=b#c"), 32);
    // The list mixes a bare program name, a path, other schemes, and web addresses spoiled by a
    // space or a line break.
    for (const char* refused :
         {"calc.exe", "/bin/sh", "file:///etc/passwd", "javascript:alert(1)",
          "http://exa mple.com/", "http://x\n/", "; rm -rf ~", "mailto:someone@example.com"}) {
        EXPECT_LE(open("open", refused), 32) << refused;
    }
    // The address is acceptable here, so the verb alone causes the refusal.
    EXPECT_LE(open("print", "http://nimbora.example/"), 32);
    EXPECT_LE(open("open", ""), 32);
    EXPECT_LE(open("open", nullptr), 32);
    const std::string longUrl = "http://nimbora.example/" + std::string(20000, 'a');
    EXPECT_LE(open("open", longUrl.c_str()), 32);
    // Comparing the whole list also proves that no refused address reached the backend, and that
    // the capitals in HTTPS were kept.
    EXPECT_EQ(Backend().OpenedUrls(),
              (std::vector<std::string>{"http://pda.nimbora.example/e27612.htm",
                                        "HTTPS://nimbora.example/towns5/1.htm?a=b#c"}));
}

TEST_F(DesktopServices, FontsKeepWhatTheyWereMadeWith) {
    // Counts are compared with this starting value, so fonts that already exist do not disturb the
    // test.
    const std::size_t before = LiveFontCount();
    HFONT bold = CreateFontA(-16, 0, 0, 0, 700, 1, 1, 0, 204, 0, 0, 0, 0, "Tahoma");
    HFONT plain = CreateFontA(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    // INT_MIN has no positive counterpart in an int, so plain negation would overflow. The height
    // must end at the maximum, and the weight of 5000 at 1000.
    HFONT huge = CreateFontA(INT_MIN, 0, 0, 0, 5000, 0, 0, 0, 1, 0, 0, 0, 0, "x");
    EXPECT_EQ(LiveFontCount(), before + 3);

    const std::optional<Font> b = FontFromHandle(bold);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Face, "Tahoma");
    EXPECT_EQ(b->Height, -16);
    EXPECT_EQ(b->PixelHeight, 16);
    EXPECT_EQ(b->Weight, 700);
    EXPECT_TRUE(b->Italic);
    EXPECT_TRUE(b->Underline);
    EXPECT_EQ(b->CharSet, 204);

    const std::optional<Font> p = FontFromHandle(plain);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Face, "");
    // A height of 0 asks for the default size, and a weight of 0 becomes 400.
    EXPECT_EQ(p->PixelHeight, kDefaultFontPixelHeight);
    EXPECT_EQ(p->Weight, 400);
    EXPECT_FALSE(p->Italic);
    EXPECT_EQ(p->CharSet, 0);

    const std::optional<Font> h = FontFromHandle(huge);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->PixelHeight, kMaxFontPixelHeight);
    EXPECT_EQ(h->Weight, 1000);

    EXPECT_TRUE(DeleteObject(bold));
    // A deleted handle is no longer recognised: a second deletion fails and a lookup finds
    // nothing.
    EXPECT_FALSE(DeleteObject(bold));
    EXPECT_FALSE(FontFromHandle(bold));
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_TRUE(DeleteObject(plain));
    EXPECT_TRUE(DeleteObject(huge));
    EXPECT_EQ(LiveFontCount(), before);
}

TEST_F(DesktopServices, TheDesktopHasNinetySixPixelsPerInch) {
    HDC dc = GetDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    // An unknown index and a null device context both give 0 instead of an error.
    EXPECT_EQ(GetDeviceCaps(dc, 12345), 0);
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 0);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    // The font height of a 9-point font, as the store's helper computes it.
    EXPECT_EQ(-MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72), -12);
}

TEST(MulDiv, RoundsHalfAwayFromZeroAndReportsFailures) {
    struct Case {
        int A, B, C, Result;
    };
    const Case cases[] = {
        {9, 96, 72, 12},     {10, 96, 72, 13},
        {5, 1, 2, 3},        {-5, 1, 2, -3},
        {5, -1, 2, -3},      {-5, -1, -2, -3},
        {7, 1, 3, 2},        {8, 1, 3, 3},
        {0, 5, 7, 0},        {INT_MAX, 2, 2, INT_MAX},
        {INT_MAX, 2, 1, -1}, {INT_MIN, -1, 1, -1},
        {1, 1, 0, -1},       {65536, 65536, 65536, 65536},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MulDiv(c.A, c.B, c.C), c.Result) << c.A << "*" << c.B << "/" << c.C;
    }
}

} // namespace
} // namespace nimbora::test
