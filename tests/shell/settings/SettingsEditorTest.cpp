// Values of every kind typed as a person types them, written by the editor and read back the
// way the plug-in reads them through the store's functions; and what is refused.

#include "shell/settings/SettingsEditor.h"
#include "host/st_api.h"
#include "shell/app/SettingsTable.h"
#include "shell/starter/StoreRegistry.h"
#include "tests/support/Files.h"
#include "tests/support/Succeeded.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

// The "ZOrder" row gives 2 as its highest index, so this array must keep three entries. A choice
// is stored by index: "Always on top" comes back as 2.
const char* const kZOrder[] = {"Desktop", "Normal", "Always on top"};

// One row of every kind, and a password.
const TSettingItem kItems[] = {
    {"Caption3", skSectionHeading, "Main", 0, 0, nullptr},
    {"ZOrder", skList, "Z-Order", 0, 2, kZOrder},
    {"ProxyPassword", skText, "Proxy Password", 0, 0, nullptr},
    {"format0", skText, "Format", 0, 0, nullptr},
    {"BackPic", skPictureFile, "Background", 0, 0, nullptr},
    {"IconFolder", skFolder, "Icons folder", 0, 0, nullptr},
    {"Transparent", skTransparency, "Transparency", 0, 0, nullptr},
    {"PicXY", skPoint, "Icon XY", 0, 0, nullptr},
    {"TextRect0", skRectangle, "TextRect", 0, 0, nullptr},
    {"font0", skFont, "Font", 0, 0, nullptr},
    {"tounid", skNumber, "Town ID #1", 0, 0, nullptr},
    {"ProxyAdress", skText, "Proxy Adress", 0, 0, nullptr},
    {"HintPicDY", skNumber, "HintPicDY", 0, 0, nullptr},
};
// The row count comes from the array itself, so adding a row to kItems keeps the record in step.
// "Nimbora" is the section name, and it must match the one given to SettingsStore and FindSection
// in the tests; otherwise the two sides read different sections.
const TPluginInfo kInfo = {static_cast<std::int32_t>(sizeof(TPluginInfo)), "T",   "D", "Nimbora",
                           static_cast<std::int32_t>(std::size(kItems)),   kItems};

// Gives a test two views of one store file: the editor, which takes typed text, and the store
// handle, through which the plug-in's functions read. A test changes the file through the first
// and checks it through the second or by its raw text.
class SettingsEditorTest : public ::testing::Test {
protected:
    // The model comes first because the editor is built on it. The store is opened on the same
    // path as the editor's, so what Apply writes is what the store's functions find.
    SettingsEditorTest() {
        model = SettingsModel::Build(&kInfo).Value();
        editor = std::make_unique<SettingsEditor>(*model, SettingsStore(path, "Nimbora"));
        store = StarterOpenStore(path.c_str());
    }
    // Runs before the members are destroyed, so the store is closed while its folder object still
    // exists.
    ~SettingsEditorTest() override { StarterCloseStore(store); }

    // Sets, applies and loads again, as `veskel config` does.
    void Set(const std::vector<std::string>& assignments) {
        // ASSERT_TRUE leaves just this helper, not the test that called it: after a failed step
        // the test goes on, and its later checks may fail as a consequence. The final Load makes
        // Shown judge what was read from the file, not what was staged.
        ASSERT_TRUE(Succeeded(editor->Stage(assignments)));
        ASSERT_TRUE(Succeeded(editor->Apply()));
        ASSERT_TRUE(Succeeded(editor->Load()));
    }
    // The key must name a row that holds a value, since what Find returns is dereferenced at once.
    std::string Shown(const char* key) {
        const StoredSetting* stored = editor->Stored(*model->Find(key));
        // Two states give "(none)": no stored entry, and an entry whose text does not fit its
        // kind. A test that must tell them apart asks Stored itself.
        if (!stored || !stored->Value) {
            return "(none)";
        }
        return TypedTextOf(*model->Find(key), *stored->Value);
    }

    // Must stay above path: members are initialised in the order of their declaration, and path is
    // computed from folder.
    TempFolder folder;
    std::string path = folder.File("config/plugin.ini");
    // An optional, because the model exists only once Build has run in the constructor's body.
    // Declared above the editor, it is also destroyed after it.
    std::optional<SettingsModel> model;
    std::unique_ptr<SettingsEditor> editor;
    TConfigStore store = 0;
};

// One Set call writes a value of nine kinds; they are then checked twice, as the editor shows them
// and as the store's functions return them.
TEST_F(SettingsEditorTest, EveryKindRoundTripsAndThePlugInReadsIt) {
    // Pictures and folders must be there; the plug-in reads "\\" as "/".
    std::filesystem::create_directories(folder.File("картинки"));
    std::filesystem::create_directories(folder.File("icons"));
    const std::string picture = folder.File("картинки/back.png");
    std::ofstream(picture) << "png";
    const std::string icons = folder.Path() + "\\icons\\";
    // Some values are typed in another form than they are shown in: the list choice by its
    // caption, shown as 2, and the point with a space after the comma, shown as "-5,7". In
    // format0, \\n is a backslash and a letter, not a line break, and it stays so in the store.
    Set({"ZOrder=Always on top", "format0=Влажность: %relwet%\\n\\r%town% ★", "BackPic=" + picture,
         "IconFolder=" + icons, "Transparent=40", "PicXY=-5, 7", "TextRect0=60,25,179,89",
         "font0=Liberation Serif,11,116,204,#FF8000,2,#0000FF", "tounid=27612"});
    struct Case {
        const char* key;
        std::string shown;
    };
    const Case cases[] = {
        {"ZOrder", "2"},
        {"format0", "Влажность: %relwet%\\n\\r%town% ★"},
        {"BackPic", picture},
        {"IconFolder", icons},
        {"Transparent", "40"},
        {"PicXY", "-5,7"},
        {"TextRect0", "60,25,179,89"},
        {"font0", "Liberation Serif,11,116,204,#FF8000,2,#0000FF"},
        {"tounid", "27612"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Shown(c.key), c.shown) << c.key;
    }

    // What the plug-in gets through the store's functions.
    TCfgHandle handle{};
    OpenCFGr(store, &handle);
    FindSection("Nimbora", kSectionRead, &handle);
    // The default of -1 differs from the values expected here, so a key that is not found fails
    // the check instead of passing by chance.
    EXPECT_EQ(GetCFGInt("ZOrder", -1, &handle), 2);
    EXPECT_EQ(GetCFGInt("Transparent", -1, &handle), 40);
    EXPECT_EQ(GetCFGInt("tounid", -1, &handle), 27612);
    // Room for the longest path the editor accepts, 260 bytes, and the ending zero.
    char text[261];
    GetCFGString("format0", "", text, sizeof text, &handle);
    // "★" is not in the code page, so this text stays UTF-8; one that fits is Windows-1251.
    EXPECT_STREQ(text, "Влажность: %relwet%\\n\\r%town% ★");
    GetCFGString("BackPic", "", text, sizeof text, &handle);
    EXPECT_EQ(std::string(text), picture);
    POINT point{};
    GetCFGPoint("PicXY", &point, &handle);
    EXPECT_EQ(point.x, -5);
    EXPECT_EQ(point.y, 7);
    RECT rect{};
    GetCFGRect("TextRect0", &rect, &handle);
    EXPECT_EQ(rect.right, 179);
    EXPECT_EQ(rect.bottom, 89);
    TCfgFont font{};
    GetCFGFontEx("font0", &font, &handle);
    EXPECT_STREQ(font.FaceName, "Liberation Serif");
    EXPECT_EQ(font.PointSize, 11);
    EXPECT_EQ(font.Style, 116);
    EXPECT_EQ(font.CharSet, 204);
    // The six hex digits read as one number with red in the highest place: #FF8000 is 0xFF8000,
    // with no exchange of red and blue on the way.
    EXPECT_EQ(font.Color, 0xFF8000u);
    EXPECT_EQ(font.Effect, 2);
    EXPECT_EQ(font.EffectColor, 0x0000FFu);
    CloseCFGr(&handle);

    // A text that fits the code page is stored in it, as the plug-in's own texts are.
    Set({"format0=Влажность"});
    // Opened anew after the write, so that the read is of the new text and not of anything held by
    // the handle closed above.
    OpenCFGr(store, &handle);
    FindSection("Nimbora", kSectionRead, &handle);
    GetCFGString("format0", "", text, sizeof text, &handle);
    // Nine letters in nine bytes of Windows-1251; in UTF-8 they would take eighteen. Shown then
    // has to turn them back into UTF-8.
    EXPECT_STREQ(text, "\xC2\xEB\xE0\xE6\xED\xEE\xF1\xF2\xFC");
    CloseCFGr(&handle);
    EXPECT_EQ(Shown("format0"), "Влажность");
}

// For each face the test writes it, takes the text shown, and stages that same text. If showing
// and parsing are exact inverses, the editor sees no change.
TEST_F(SettingsEditorTest, AFontsFaceIsStoredAsATextIsAndWhatShowsIsTakenBack) {
    // Twenty Cyrillic letters: 40 bytes of UTF-8, 20 in the code page, where the face fits.
    std::string face;
    for (int i = 0; i < 20; ++i) {
        face += "я";
    }
    // Bytes the code page has no character for: shown as they are, in escapes, since their
    // stand-in would not fit the face in UTF-8.
    std::string unmapped;
    // Four typed characters, a backslash and x98, stand for one byte, so the face is twelve bytes
    // long. Twelve three-byte characters in their place would need 36 bytes, more than the 31 a
    // face can hold.
    for (int i = 0; i < 12; ++i) {
        unmapped += "\\x98";
    }
    // The order matters: the check after the loop reads the last face of this list from the store.
    for (const std::string& typed : {face, unmapped, std::string("\\xFF\\xFF x")}) {
        SCOPED_TRACE(typed);
        Set({"font0=" + typed + ",9,0,204,#FFFFFF,1,#000000"});
        const std::string shown = Shown("font0");
        // Stops here when the font did not parse, since "(none)" would otherwise be staged as if
        // it were a font.
        ASSERT_NE(shown, "(none)");
        EXPECT_TRUE(Succeeded(editor->Stage({"font0=" + shown})));
        EXPECT_FALSE(editor->HasStaged()) << "the value shown is the value stored";
    }
    TCfgHandle handle{};
    OpenCFGr(store, &handle);
    FindSection("Nimbora", kSectionRead, &handle);
    TCfgFont font{};
    GetCFGFontEx("font0", &font, &handle);
    // The typed escapes have become two bytes 0xFF, followed by a space and an x. 0xFF is a letter
    // in Windows-1251, but it cannot occur in valid UTF-8.
    EXPECT_STREQ(font.FaceName, "\xFF\xFF x");
    CloseCFGr(&handle);
}

// Stages a bad value beside a good one for each case and expects the whole group to be dropped;
// then it writes values exactly at the limits.
TEST_F(SettingsEditorTest, RefusesWhatDoesNotFitItsKindAndWritesNothing) {
    Set({"tounid=1"});
    // Taken after one good write, so the later comparison is with a real file and would notice
    // tounid changing from 1 to 2.
    const std::string before = test::ReadFile(path);
    struct Case {
        std::string assignment;
        std::string message;
    };
    // 261 bytes with the slash, one more than a path may have.
    const std::string longPath = "/" + std::string(260, 'p');
    // The message is a fragment that the error must contain, so a case spells out as much of the
    // text as it wants to fix. The zero-byte case gives its length, 15, because a string built
    // from the bare literal would end at the zero and lose "Vu,9". In the password case 0x1F is
    // the third byte, and 0x1F ^ 0x1F is 0.
    const Case cases[] = {
        // What the plug-in would cut short, or take as coordinates that overflow its drawing.
        {"ProxyAdress=" + std::string(101, 'a'),
         "ProxyAdress: \"" + std::string(101, 'a') +
             "\" is not a text of at most 100 bytes (longer than the 100 bytes the plug-in "
             "keeps)"},
        {"ProxyPassword=" + std::string(101, 'a'),
         "ProxyPassword: the value is not a password of at most 100 bytes"},
        {"format0=" + std::string(201, 'f'), "is not a text of at most 200 bytes"},
        {"BackPic=" + longPath, "is not a picture file's path of at most 260 bytes"},
        {"IconFolder=" + longPath, "is not a folder's path of at most 260 bytes"},
        {"TextRect0=0,0,214748365,100",
         "TextRect0: \"0,0,214748365,100\" is not a rectangle LEFT,TOP,RIGHT,BOTTOM with "
         "LEFT <= RIGHT and TOP <= BOTTOM (coordinates from -32768 to 32767)"},
        {"TextRect0=-2147483648,4,172,22", "(coordinates from -32768 to 32767)"},
        {"PicXY=6,2147483647", "PicXY: \"6,2147483647\" is not a point X,Y (coordinates from"},
        {"HintPicDY=1000000000",
         "HintPicDY: \"1000000000\" is not a whole number from -32768 to 32767"},
        // A zero byte would end the face where the plug-in reads it.
        {std::string("font0=Deja\0Vu,9", 15), "no zero byte"},
        // Bytes a password cannot be kept with: the scrambling byte turns into a zero.
        {"ProxyPassword=pa\\x1Fss",
         "ProxyPassword: the value is not a password of at most 100 bytes that does not begin "
         "with \"*\" (it holds the byte 0x1F (byte 3), which the store cannot keep in a "
         "password)"},
        {"tounid=abc", "tounid: \"abc\" is not a town id"},
        {"tounid=99999999999", "tounid: \"99999999999\" is not a town id"},
        {"tounid=-1", "tounid: \"-1\" is not a town id from 0 (no window) to 2147483647 (no "
                      "town has a negative id)"},
        {"ZOrder=3", "ZOrder: \"3\" is not a choice from 0 to 2 (0 \"Desktop\", 1 \"Normal\", 2 "
                     "\"Always on top\")"},
        {"ZOrder=normal", "ZOrder: \"normal\" is not a choice"},
        {"Transparent=101", "Transparent: \"101\" is not a whole number from 0 to 100"},
        {"Transparent=-1", "Transparent: \"-1\" is not a whole number from 0 to 100"},
        {"PicXY=10", "PicXY: \"10\" is not a point X,Y"},
        {"PicXY=10,20,30", "PicXY: \"10,20,30\" is not a point X,Y"},
        {"TextRect0=1,2,3", "TextRect0: \"1,2,3\" is not a rectangle"},
        {"TextRect0=100,0,50,10", "TextRect0: \"100,0,50,10\" is not a rectangle"},
        {"font0=Arial,0", "font0: \"Arial,0\" is not a font FACE,SIZE,STYLE,CHARSET,#RRGGBB,"
                          "EFFECT,#RRGGBB (SIZE 1 to 1000, STYLE 0 or 100 plus 16 and 1, CHARSET 0 "
                          "to 255, EFFECT 0, 1 or 2) (the size is out of range)"},
        {"font0=Arial,9,200", "(the style is none of"},
        {"font0=Arial,9,0,1,red", "font0: \"Arial,9,0,1,red\" is not a font"},
        {"font0=Arial,9,0,1,#000000,3", "(the effect is none of 0, 1, 2)"},
        {"font0=An extremely long font face name beyond 31,9", "(the face is too long)"},
        {"font0=Arial,9,0,1,#000000,0,#000000,8", "is not a font"},
        {"ProxyPassword=*secret", "ProxyPassword: the value is not a password of at most 100 "
                                  "bytes that does not begin with \"*\""},
        {"Caption3=x", "no setting \"Caption3\" in the plug-in's table"},
        {"nosuch=1", "no setting \"nosuch\" in the plug-in's table"},
        {"=1", "\"=1\" is not KEY=VALUE"},
    };
    for (const Case& c : cases) {
        // A good value beside the bad one is not written either.
        const base::Result<void> staged = editor->Stage({"tounid=2", c.assignment});
        // The good assignment stands first, so it has been looked at before the bad one is met; a
        // refusal must still leave nothing staged.
        ASSERT_FALSE(staged) << c.assignment;
        EXPECT_NE(staged.Error().find(c.message), std::string::npos)
            << c.assignment << ": " << staged.Error();
        EXPECT_FALSE(editor->HasStaged()) << c.assignment;
        // Apply with nothing staged succeeds. That it also leaves the file alone is checked once,
        // after the loop.
        ASSERT_TRUE(Succeeded(editor->Apply()));
    }
    EXPECT_EQ(test::ReadFile(path), before);
    // The limits themselves fit: a picture that is there, with a path of 260 bytes.
    std::string longest = folder.Path();
    // Fills the path up with folders of 201 bytes, slash included, until at most 201 bytes are
    // left for the file. With a temporary folder of 30 bytes, 230 are left, so one round brings
    // the path to 231; the file then adds a slash and 28 letters, which makes 260. Splitting it
    // keeps names at 200 bytes or fewer, under the usual limit of 255 for one name.
    while (kMaxPathBytes - longest.size() > 201) {
        longest += "/" + std::string(200, 'd');
    }
    std::filesystem::create_directories(longest);
    // The length is taken before the append, and the 1 subtracted is the slash.
    longest += "/" + std::string(kMaxPathBytes - longest.size() - 1, 'p');
    std::ofstream(longest) << "png";
    Set({"TextRect0=-32768,-32768,32767,32767", "format0=" + std::string(200, 'f'),
         "ProxyAdress=" + std::string(100, 'a'), "BackPic=" + longest});
    EXPECT_EQ(Shown("TextRect0"), "-32768,-32768,32767,32767");
}

// Follows a password through the file: stored scrambled, shown as a mark, kept when the mark is
// given back, cleared by an empty value.
TEST_F(SettingsEditorTest, APasswordIsNeverShownAndANewOneIsStoredForThePlugInToScramble) {
    EXPECT_EQ(Shown("ProxyPassword"), "(none)");
    Set({"ProxyPassword=s3cret"});
    EXPECT_EQ(Shown("ProxyPassword"), "***");
    // Never in clear: scrambled, in the form the plug-in keeps it ('s' ^ 0x1F is 'l').
    EXPECT_NE(test::ReadFile(path).find("ProxyPassword=***\n"), std::string::npos)
        << test::ReadFile(path);
    // Byte by byte, s3cret ^ 0x1F is l , | m z k.
    EXPECT_NE(test::ReadFile(path).find("Hash=l,|mzk\n"), std::string::npos)
        << test::ReadFile(path);
    EXPECT_EQ(test::ReadFile(path).find("s3cret"), std::string::npos);

    // The plug-in's start leaves its mark; giving the mark back keeps the password.
    std::ofstream(path) << "[Nimbora]\nProxyPassword=***\nHash=\\x0Bx\n";
    ASSERT_TRUE(Succeeded(editor->Load()));
    ASSERT_TRUE(Succeeded(editor->Stage({"ProxyPassword=***"})));
    EXPECT_FALSE(editor->HasStaged());
    EXPECT_EQ(Shown("ProxyPassword"), "***");
    // An empty password is a stored value: it shows as "", neither as the mark nor as "(none)".
    Set({"ProxyPassword="});
    EXPECT_EQ(Shown("ProxyPassword"), "");
    // A refusal names the key but never echoes what was typed.
    const base::Result<void> refused = editor->Stage({"ProxyPassword=*hunter2"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Error().find("hunter2"), std::string::npos) << refused.Error();
}

// Staging compares values, not spelling: " 1 , 2 " is the point already stored.
TEST_F(SettingsEditorTest, UnchangedValuesAreNotWrittenAgain) {
    Set({"tounid=5", "PicXY=1,2"});
    ASSERT_TRUE(Succeeded(editor->Stage({"tounid=5", "PicXY= 1 , 2 "})));
    EXPECT_FALSE(editor->HasStaged());
    // This overload takes a value already parsed instead of KEY=VALUE text. It must still check
    // that the value's type fits the row: a whole number given for a point is refused, and the
    // message shows it as text.
    ASSERT_TRUE(Succeeded(editor->Stage(*model->Find("tounid"), SettingValue{std::int32_t{6}})));
    EXPECT_TRUE(editor->HasStaged());
    const base::Result<void> refused =
        editor->Stage(*model->Find("PicXY"), SettingValue{std::int32_t{6}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Error(), "PicXY: \"6\" is not a point X,Y");
}

TEST_F(SettingsEditorTest, AStoreThatCannotBeWrittenChangesNothing) {
    // Nobody, root included, creates files in /proc; the missing file reads as empty.
    const std::string unwritable = "/proc/self/nimbora-settings.ini";
    SettingsEditor locked(*model, SettingsStore(unwritable, "Nimbora"));
    // Loading and staging both succeed here, so the failure is shown to come from Apply.
    ASSERT_TRUE(Succeeded(locked.Load()));
    ASSERT_TRUE(Succeeded(locked.Stage({"tounid=27612"})));
    const base::Result<void> refused = locked.Apply();
    ASSERT_FALSE(refused);
    const std::string& error = refused.Error();
    // Only the two ends of the message are fixed; the system's reason between them is left free.
    EXPECT_TRUE(error.starts_with("cannot lock the store " + unwritable + ": ")) << error;
    EXPECT_TRUE(error.ends_with("; nothing was changed")) << error;
    // The staged value survives a failed Apply, so the caller can try again.
    EXPECT_TRUE(locked.HasStaged());

    // A file where the store's folder should be: the store cannot be read, so it is neither
    // shown as empty nor replaced.
    std::ofstream(folder.File("config")) << "a file";
    const base::Result<void> unread = editor->Load();
    ASSERT_FALSE(unread);
    EXPECT_EQ(unread.Error(), "the store " + path + " cannot be read (Not a directory)");
    ASSERT_TRUE(Succeeded(editor->Stage({"tounid=27612"})));
    const base::Result<void> unwritten = editor->Apply();
    ASSERT_FALSE(unwritten);
    EXPECT_EQ(unwritten.Error(),
              "cannot lock the store " + path +
                  ": its folder cannot be made (Not a directory); nothing was changed");
    EXPECT_EQ(test::ReadFile(folder.File("config")), "a file");
}

TEST_F(SettingsEditorTest, AStoredTextThatDoesNotFitIsReportedNotGuessed) {
    // The file is written by hand here, and a stream does not make missing folders.
    std::filesystem::create_directories(folder.File("config"));
    std::ofstream(path) << "[Nimbora]\nPicXY=left\ntounid=12abc\nfont0=Arial,big\n";
    ASSERT_TRUE(Succeeded(editor->Load()));
    for (const char* key : {"PicXY", "tounid", "font0"}) {
        const StoredSetting* stored = editor->Stored(*model->Find(key));
        ASSERT_NE(stored, nullptr) << key;
        // The entry exists but has no value: "12abc" must not be read as 12, nor "Arial,big" as
        // Arial with some default size.
        EXPECT_FALSE(stored->Value) << key;
    }
    EXPECT_EQ(editor->Stored(*model->Find("PicXY"))->Text, "left");
}

TEST_F(SettingsEditorTest, TheTextReportShowsStoredValuesWithThePasswordMasked) {
    Set({"ProxyPassword=s3cret", "ZOrder=1", "format0=Влажность", "font0=Arial,9,100"});
    // Appended by hand, since the editor would refuse "left" for a point. The line falls into the
    // section the file ends with.
    std::ofstream(path, std::ios::app) << "PicXY=left\n";
    ASSERT_TRUE(Succeeded(editor->Load()));
    std::ostringstream out;
    PrintSettingsTable(out, *model, editor.get());
    const std::string report = out.str();
    EXPECT_NE(report.find("ZOrder         list             Z-Order  [0 Desktop | 1 Normal | 2 "
                          "Always on top]  = 1 \"Normal\"\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Proxy Password  = ***\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("s3cret"), std::string::npos);
    EXPECT_NE(report.find("Format  = \"Влажность\"\n"), std::string::npos);
    // Typed as "Arial,9,100": the fields left out are filled in as charset 1, black, effect 0 and
    // black.
    EXPECT_NE(report.find("Font  = face \"Arial\" size 9 style 100 charset 1 colour 0x000000 "
                          "effect 0 effect colour 0x000000\n"),
              std::string::npos);
    // The report keeps apart a stored text that does not fit, which it quotes, and a key that is
    // not in the store.
    EXPECT_NE(report.find("Icon XY  = (does not fit: \"left\")\n"), std::string::npos);
    EXPECT_NE(report.find("Town ID #1  = (not stored)\n"), std::string::npos);
}

} // namespace
} // namespace nimbora::test
