// ReadOptions against the real store in a private folder, once per language build.

#include "settings/ReadOptions.h"
#include "base/store/StoreContract.h"
#include "host/SystemServices.h"
#include "host/st_api.h"
#include "lang/nimbora_lang.h"
#include "settings/ModuleState.h"
#include "settings/Options.h"
#include "shell/starter/StoreRegistry.h"
#include "shell/veskelex/Font.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace nimbora {
namespace {

// Gives each test its own folder, an open store and a fresh module. A test writes the store file
// as text, calls ReadOptions on the module and checks the fields it filled; where passwords
// matter, ScrambleStoredPassword follows and the stored keys are read back.
class ReadOptionsTest : public ::testing::Test {
protected:
    // ReadOptions is given only the module, so the store handle has to be in HostInfo before a
    // test body runs. A handle of 0 means the store did not open, and the assertion then ends the
    // test early.
    void SetUp() override {
        path_ = temp_.File("nimbora.ini");
        store_ = StarterOpenStore(path_.c_str());
        ASSERT_NE(store_, 0u);
        HostInfo.Size = kHostInfoMinSize;
        HostInfo.ConfigStore = store_;
    }
    // Runs before the members are destroyed, so the store is closed while its folder still exists.
    void TearDown() override { StarterCloseStore(store_); }

    // The store file as a person would write it: one line per key of the section.
    void WriteStore(const std::string& lines) { std::ofstream(path_) << "[Nimbora]\n" << lines; }

    std::string FileText() const { return test::ReadFile(path_); }

    // Reads one key back through the store's own calls, not from the file text. A missing key
    // gives "<absent>", which lets a test tell that nothing was written. Each open is paired with
    // a close before the buffer is copied into the result.
    std::string Stored(const char* key) {
        char buffer[kProxyBufferSize] = {};
        TCfgHandle handle{};
        OpenCFGr(store_, &handle);
        FindSection(SectionName, kSectionRead, &handle);
        GetCFGString(key, "<absent>", buffer, sizeof buffer, &handle);
        CloseCFGr(&handle);
        return buffer;
    }

    // Compares edge by edge, so a failure names the edge that differs.
    void ExpectRect(const RECT& r, RECT want) {
        EXPECT_EQ(r.left, want.left);
        EXPECT_EQ(r.top, want.top);
        EXPECT_EQ(r.right, want.right);
        EXPECT_EQ(r.bottom, want.bottom);
    }

    // Declared first and so destroyed last, after everything that refers to the folder.
    test::TempFolder temp_;
    std::string path_;
    TConfigStore store_ = 0;
    // A fresh module's state, and the names the settings have in it.
    TModuleState module;
    // These references are bound to the module's own fields, so module must be declared above
    // them. Assigning to one, as in Options = TOptions{}, resets the module itself.
    THostInfo& HostInfo = module.HostInfo;
    TOptions& Options = module.Options;
    std::array<std::int32_t, kTownSlots>& TownIDs = module.TownIDs;
    std::array<POINT, kTownSlots>& WindowPositions = module.WindowPositions;
    TDownloadParams& DownloadParams = module.DownloadParams;
};

// Runs against a store file that the test never writes to, so each value checked here is the one
// ReadOptions supplies for a missing key.
TEST_F(ReadOptionsTest, EmptyStoreGivesEveryDefault) {
    ReadOptions(module);
    for (int slot = 0; slot < kTownSlots; ++slot) {
        EXPECT_EQ(TownIDs[slot], 0);
        EXPECT_EQ(WindowPositions[slot].x, 0);
        EXPECT_EQ(WindowPositions[slot].y, 0);
    }
    EXPECT_EQ(Options.Transparent, 0);
    EXPECT_EQ(Options.ZOrder, 0);
    EXPECT_EQ(Options.FixationMode, 0);
    EXPECT_EQ(Options.PicXY.x, 0);
    EXPECT_EQ(Options.PicXY.y, 20);
    EXPECT_EQ(Options.HintPicXY.x, 5);
    EXPECT_EQ(Options.HintPicXY.y, 5);
    EXPECT_EQ(Options.HintPicDY, 20);
    // The four blocks share one default rectangle and template, and each must have a font handle
    // even though no font is stored.
    for (const TTextBlock* block :
         {&Options.TextBlock0, &Options.TextBlock1, &Options.TextBlock2, &Options.HintBlock}) {
        EXPECT_EQ(block->Format, DefaultTextFormat);
        ExpectRect(block->Rect, {60, 25, 179, 89});
        EXPECT_NE(block->Font.FontHandle, nullptr);
    }
    EXPECT_STREQ(Options.BackPic, "");
    EXPECT_STREQ(Options.IconFolder, "");
    EXPECT_STREQ(Options.HintBAck, "_c:\\");
    EXPECT_EQ(Options.DetailsURL, DetailTemplates[0]);
    EXPECT_EQ(DownloadParams.ProxyAddress, "");
    EXPECT_EQ(DownloadParams.ProxyUserName, "");
    EXPECT_EQ(DownloadParams.ProxyPassword, "");
    EXPECT_FALSE(Options.SeveralTowns);
    EXPECT_FALSE(Options.UseExtHint);

    // No password was set: none is marked as set, and the store stays as it was.
    EXPECT_EQ(Stored("Hash"), "<absent>");
    EXPECT_EQ(Stored("ProxyPassword"), "<absent>");
    // A second read followed by the scrambling step must not create either key when there is no
    // password to hide.
    ReadOptions(module);
    ScrambleStoredPassword(module);
    EXPECT_EQ(DownloadParams.ProxyPassword, "");
    EXPECT_EQ(Stored("ProxyPassword"), "<absent>");
    EXPECT_EQ(Stored("Hash"), "<absent>");
}

TEST_F(ReadOptionsTest, StoredValuesReachTheirFields) {
    // Keys count slots from 1 and the first has no number, while the arrays count from 0: tounid3
    // lands in TownIDs[2] and Y5 in WindowPositions[4].y. Keys left out, such as tounid2, read as
    // 0, and negative values are kept.
    WriteStore("tounid=7\ntounid3=9\ntounid5=-4\nX=10\nY=11\nX2=-20\nY5=55\n"
               "Transparent=128\nZOrder=2\nFixationMode=3\n"
               "PicXY=7,8\nHintPicXY=oops\nHintPicDY=33\n"
               "TextRect1=1,2,300,400\nTextRect2=1,2,3\n"
               "IconFolder=/usr/share/icons\\weather\nBackPic=/tmp/back.png\n"
               "HintBAck=/tmp/hint.png\nDetails=4\n"
               "ProxyAdress=127.0.0.1:3128\nProxyUserName=walker\n");
    ReadOptions(module);
    EXPECT_EQ(TownIDs[0], 7);
    EXPECT_EQ(TownIDs[1], 0);
    EXPECT_EQ(TownIDs[2], 9);
    EXPECT_EQ(TownIDs[4], -4);
    EXPECT_EQ(WindowPositions[0].x, 10);
    EXPECT_EQ(WindowPositions[0].y, 11);
    EXPECT_EQ(WindowPositions[1].x, -20);
    EXPECT_EQ(WindowPositions[4].y, 55);
    EXPECT_EQ(Options.Transparent, 128);
    EXPECT_EQ(Options.ZOrder, 2);
    EXPECT_EQ(Options.FixationMode, 3);
    EXPECT_EQ(Options.PicXY.x, 7);
    EXPECT_EQ(Options.PicXY.y, 8);
    EXPECT_EQ(Options.HintPicXY.x, 5); // unreadable: the default stays
    EXPECT_EQ(Options.HintPicXY.y, 5);
    EXPECT_EQ(Options.HintPicDY, 33);
    ExpectRect(Options.TextBlock0.Rect, {60, 25, 179, 89});
    ExpectRect(Options.TextBlock1.Rect, {1, 2, 300, 400});
    ExpectRect(Options.TextBlock2.Rect, {60, 25, 179, 89}); // not a whole rectangle
    EXPECT_STREQ(Options.IconFolder, "/usr/share/icons\\weather");
    EXPECT_STREQ(Options.BackPic, "/tmp/back.png");
    EXPECT_STREQ(Options.HintBAck, "/tmp/hint.png");
    EXPECT_EQ(Options.DetailsURL, DetailTemplates[4]);
    EXPECT_NE(Options.DetailsURL.find("/mtowns/%d.htm"), std::string::npos);
    EXPECT_EQ(DownloadParams.ProxyAddress, "127.0.0.1:3128");
    EXPECT_EQ(DownloadParams.ProxyUserName, "walker");
}

// The valid indexes are 0 to 4. The values here lie just outside that range, far outside it, or
// are no number, and each must fall back to template 0.
TEST_F(ReadOptionsTest, DetailsOutsideTheTableSelectTheFirstPage) {
    for (const char* value : {"-1", "5", "100", "-2147483648", "x"}) {
        WriteStore(std::string("Details=") + value + "\n");
        // Cleared in each round, so an address left by the round before cannot satisfy the check.
        Options = TOptions{};
        ReadOptions(module);
        EXPECT_EQ(Options.DetailsURL, DetailTemplates[0]) << value;
    }
    for (int i = 0; i < 5; ++i) {
        WriteStore("Details=" + std::to_string(i) + "\n");
        Options = TOptions{};
        ReadOptions(module);
        EXPECT_EQ(Options.DetailsURL, DetailTemplates[i]);
    }
}

// Units the store names reach the options; a value that names no unit, or no number, reads as
// the feed's unit. A block without a template of its own gets the default in those units.
TEST_F(ReadOptionsTest, UnitsFallBackToTheFeedsAndTheDefaultTemplateFollowsThem) {
    // Each unit is judged by itself: WindUnit=3 names knots and leaves the others at their
    // defaults, while TempUnit=2 names nothing. 99999999999 does not fit in 32 bits and must not
    // wrap round to a valid unit.
    const struct {
        const char* Lines;
        TUnits Units;
    } cases[] = {
        {"", TUnits{}},
        {"TempUnit=1\nWindUnit=2\nPressureUnit=2\n",
         TUnits{TempUnit::Fahrenheit, WindUnit::MilesPerHour, PressureUnit::InchesOfMercury}},
        {"WindUnit=3\n", TUnits{TempUnit::Celsius, WindUnit::Knots}},
        {"TempUnit=2\nWindUnit=-1\nPressureUnit=99999999999\n", TUnits{}},
        {"TempUnit=F\nWindUnit=\nPressureUnit=1.5\n", TUnits{}},
    };
    for (const auto& c : cases) {
        WriteStore(std::string(c.Lines) + "format1=%temperature_max% \\xB0C\n");
        // A new module per case keeps units and templates from carrying over. HostInfo is copied
        // because it holds the handle of the open store.
        TModuleState fresh;
        fresh.HostInfo = HostInfo;
        ReadOptions(fresh);
        const TOptions& options = fresh.Options;
        EXPECT_EQ(options.Units, c.Units) << c.Lines;
        // With the feed's units TextBlock0 gets DefaultTextFormat unchanged; with any other choice
        // it gets a template containing "_unit%" names. For WindUnit=3 alone, feeds is false and
        // the second form is expected.
        const bool feeds = c.Units == TUnits{};
        EXPECT_EQ(options.TextBlock0.Format == DefaultTextFormat, feeds) << c.Lines;
        EXPECT_EQ(options.TextBlock0.Format.find("_unit%") != std::string::npos, !feeds) << c.Lines;
        // The store's own template keeps its written unit.
        EXPECT_EQ(options.TextBlock1.Format, "%temperature_max% \xB0"
                                             "C");
    }
}

// Longer text is cut, not refused: templates at 200 characters, the picture path at 260 and the
// proxy address at 100. format2, at exactly 200, stays whole. A template key that is present but
// empty gives "[text]", unlike a missing key, which gives the default template.
TEST_F(ReadOptionsTest, TemplatesAreCutToTheirBuffers) {
    const std::string longFormat(250, 'a');
    const std::string longPath(300, 'p');
    WriteStore("format0=" + longFormat + "\nformat1=\nformat2=" + std::string(200, 'b') +
               "\nHintFormat=%town%\\n\\r%loaded%\nBackPic=" + longPath +
               "\nProxyAdress=" + std::string(150, 'h') + "\n");
    ReadOptions(module);
    EXPECT_EQ(Options.TextBlock0.Format, std::string(200, 'a'));
    EXPECT_EQ(Options.TextBlock1.Format, "[text]");
    EXPECT_EQ(Options.TextBlock2.Format, std::string(200, 'b'));
    EXPECT_EQ(Options.HintBlock.Format, "%town%\\n\\r%loaded%");
    EXPECT_EQ(std::string(Options.BackPic), std::string(260, 'p'));
    EXPECT_EQ(DownloadParams.ProxyAddress, std::string(100, 'h'));
}

// The fields are face, size, style, character set, colour, effect and effect colour. The store
// writes colours as #RRGGBB, but the drawing order has red in the lowest byte, so #112233 becomes
// 0x332211.
TEST_F(ReadOptionsTest, FontsTakeTheStoredFaceAndDrawingOrderColours) {
    WriteStore("font0=DejaVu Serif,12,117,204,#112233,1,#445566\nHintFont=Sans,8,0,0,#FF0000,2,"
               "#0000FF\n");
    ReadOptions(module);
    const TCfgFont& f = Options.TextBlock0.Font;
    EXPECT_STREQ(f.FaceName, "DejaVu Serif");
    EXPECT_EQ(f.PointSize, 12);
    EXPECT_EQ(f.Style, 117);
    EXPECT_EQ(f.CharSet, 204);
    EXPECT_EQ(f.Color, 0x332211u);
    EXPECT_EQ(f.Effect, 1);
    EXPECT_EQ(f.EffectColor, 0x665544u);

    // Looks behind the handle to check that the font made from the settings matches them; style
    // 117 must come out bold, italic and underlined.
    const auto font = shell::FontFromHandle(f.FontHandle);
    ASSERT_TRUE(font.has_value());
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(font->Face, "DejaVu Serif");
    // A negative height asks for the character height in pixels. At 96 dpi, 12 points give 12 * 96
    // / 72 = 16, so -16.
    EXPECT_EQ(font->Height, -MulDiv(12, dpi, 72));
    EXPECT_EQ(font->Weight, 700);
    EXPECT_TRUE(font->Italic);
    EXPECT_TRUE(font->Underline);
    EXPECT_EQ(font->CharSet, 204);

    EXPECT_EQ(Options.HintBlock.Font.Color, 0x0000FFu); // red in the drawing order
    EXPECT_EQ(Options.HintBlock.Font.EffectColor, 0xFF0000u);
    EXPECT_EQ(Options.HintBlock.Font.Effect, 2);
}

// Reading and scrambling are separate steps: ReadOptions takes the clear password and leaves the
// file alone, then ScrambleStoredPassword puts stars in its place and the scrambled form under
// Hash.
TEST_F(ReadOptionsTest, AClearPasswordIsUsedAndThenScrambled) {
    WriteStore("ProxyPassword=s3cret pass\n");
    const std::string before = FileText();
    ReadOptions(module);
    EXPECT_EQ(DownloadParams.ProxyPassword, "s3cret pass");
    EXPECT_EQ(FileText(), before); // reading writes nothing
    ScrambleStoredPassword(module);
    EXPECT_EQ(Stored("ProxyPassword"), "***");
    EXPECT_EQ(Stored("Hash"), store::ScramblePassword("s3cret pass"));
    EXPECT_EQ(FileText().find("s3cret"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    // The mask drops the file type bits; what remains must allow only the owner to read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Later starts take it from the scrambled copy, which stays as it is.
    DownloadParams = TDownloadParams{};
    const std::string scrambled = FileText();
    ReadOptions(module);
    ScrambleStoredPassword(module);
    EXPECT_EQ(DownloadParams.ProxyPassword, "s3cret pass");
    EXPECT_EQ(FileText(), scrambled);
}

// A leading star marks the value as a placeholder, so the password comes from Hash, or is empty
// without one. In that case the stored text must also survive the scrambling step.
TEST_F(ReadOptionsTest, AStarredPasswordIsNeverTakenAsClearText) {
    WriteStore("ProxyPassword=*abc\n");
    ReadOptions(module);
    ScrambleStoredPassword(module);
    EXPECT_EQ(DownloadParams.ProxyPassword, ""); // no Hash: empty
    EXPECT_EQ(Stored("ProxyPassword"), "*abc");

    WriteStore("ProxyPassword=***\n");
    {
        // Adds Hash through the store's write calls, beside the starred value already in the file.
        TCfgHandle handle{};
        OpenCFGw(store_, &handle);
        FindSection(SectionName, kSectionWrite, &handle);
        // A control byte and a byte outside ASCII must both survive scrambling and reading back.
        SetCFGString("Hash", store::ScramblePassword("pw:\x7f\xe9").c_str(), &handle);
        CloseCFGw(store_, 0, &handle);
    }
    ReadOptions(module);
    EXPECT_EQ(DownloadParams.ProxyPassword, "pw:\x7f\xe9");
}

// Slots of 1 or less, including 0 and negative ones, give the bare name; from 2 on the number is
// appended, so Y with slot 2 gives Y2.
TEST(KeyName, SlotOneHasNoNumber) {
    const struct {
        const char* Base;
        int Slot;
        const char* Key;
    } cases[] = {{"tounid", 1, "tounid"}, {"tounid", 5, "tounid5"}, {"Y", 2, "Y2"},
                 {"X", 0, "X"},           {"X", -3, "X"},           {"X", 12, "X12"}};
    for (const auto& c : cases) {
        EXPECT_EQ(KeyName(c.Base, c.Slot), c.Key);
    }
}

} // namespace
} // namespace nimbora
