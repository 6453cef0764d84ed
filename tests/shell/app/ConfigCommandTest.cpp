// `veskel config` and the scripts' "settings" and "apply", run as a user runs them: with the
// real plug-in files, a store in a test folder, and no display.

#include "tests/shell/app/VeskelWithoutDisplay.h"
#include "tests/support/Files.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/TempFolder.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nimbora::test {
namespace {

// Compares bytes, so it works for UTF-8 text and for raw control bytes alike. The tests use it
// both ways: to find a line, and to show that a password is nowhere in a text.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each test gets a fresh fixture and so an empty folder. Within one test, successive Config calls
// share the store on disk, which is how a value set by one call can be read back by the next.
class VeskelConfig : public ::testing::Test {
protected:
    // Words go after the plug-in path: "key=value" sets, a bare "key" prints, and no words at all
    // list the whole table. The config folder is not made here, so a test that plants a store has
    // to create it first, while the others leave that to the command.
    Outcome Config(const char* plugin, std::vector<std::string> words,
                   const std::string& input = "") {
        std::vector<std::string> args{"config", "--config-dir", folder.File("config"), plugin};
        args.insert(args.end(), words.begin(), words.end());
        return Veskel(args, input);
    }
    // The folder has to match the --config-dir that Config passes. The caller gives the whole file
    // name, with ".ini".
    std::string Store(const char* module) { return folder.File("config/" + std::string(module)); }

    TempFolder folder;
};

TEST_F(VeskelConfig, SetsATownAndPrintsItBack) {
    Outcome o = Config(NIMBORA_PLUGIN_EN, {"tounid=27612"});
    ASSERT_EQ(o.Status, 0) << o.Err;
    EXPECT_EQ(o.Out, "");
    // The whole file is compared, so a first set must write the given key and nothing else: no
    // defaults and no empty rows.
    EXPECT_EQ(ReadFile(Store("libnimbora-en.ini")), "[Nimbora]\ntounid=27612\n");
    o = Config(NIMBORA_PLUGIN_EN, {"tounid", "tounid2"});
    ASSERT_EQ(o.Status, 0) << o.Err;
    // A key that is in the table but not in the store is answered with a "#" line, and the exit
    // status stays 0. Only a name the table lacks is an error.
    EXPECT_EQ(o.Out, "tounid=27612\n# tounid2: not stored\n");
}

TEST_F(VeskelConfig, ListsEveryValueRowOfBothBuildsInTheFormItTakes) {
    // Russian text goes into the store in the plug-in's code page and comes back as typed.
    for (const char* plugin : {NIMBORA_PLUGIN_RU, NIMBORA_PLUGIN_EN}) {
        SCOPED_TRACE(plugin);
        // Both builds use the same folder, so it is emptied to let each of them start without a
        // store.
        std::filesystem::remove_all(folder.File("config"));
        // The values cover several forms: a text, a choice, a font, a rectangle and a point. The
        // font is given with only three of its fields on purpose.
        const Outcome set =
            Config(plugin, {"format0=%town%: Давление %pressure_max% мм", "ZOrder=2",
                            "font0=DejaVu Sans,10,100", "HintRect=1,2,3,4", "PicXY=0,20"});
        ASSERT_EQ(set.Status, 0) << set.Err;
        const Outcome o = Config(plugin, {});
        ASSERT_EQ(o.Status, 0) << o.Err;
        // The listing follows the plug-in's table, not the order in which the words were given:
        // format0 was set first, yet ZOrder is printed before it.
        EXPECT_TRUE(o.Out.starts_with("# Details: not stored\nZOrder=2\n")) << o.Out;
        EXPECT_TRUE(Has(o.Out, "\nformat0=%town%: Давление %pressure_max% мм\n")) << o.Out;
        // The four fields left out when setting are filled in: "DejaVu Sans,10,100" comes back
        // with weight, colour and the rest as "1,#000000,0,#000000".
        EXPECT_TRUE(Has(o.Out, "\nfont0=DejaVu Sans,10,100,1,#000000,0,#000000\n")) << o.Out;
        EXPECT_TRUE(Has(o.Out, "\nHintRect=1,2,3,4\n"));
        EXPECT_TRUE(
            o.Out.ends_with("# X5: not stored\n# Y5: not stored\n# TempUnit: not "
                            "stored\n# WindUnit: not stored\n# PressureUnit: not stored\n"));
        // Each value row takes one line, set or not, so a row added to or removed from the table
        // changes this number.
        EXPECT_EQ(std::count(o.Out.begin(), o.Out.end(), '\n'), 43);
        EXPECT_EQ(o.Err, "");
        // The store is named after the plug-in file: stem() drops the folder and the ".so", and
        // ".ini" is added.
        const std::string module = std::filesystem::path(plugin).stem().string() + ".ini";
        // Each Cyrillic letter is one byte in the code page and is written as an escape, so the
        // eight letters of the first word become eight "\x" groups while the ASCII around them
        // stays readable.
        EXPECT_TRUE(Has(ReadFile(Store(module.c_str())),
                        "format0=%town%: \\xC4\\xE0\\xE2\\xEB\\xE5\\xED\\xE8\\xE5 %pressure_max% "
                        "\\xEC\\xEC\n"));
    }
}

TEST_F(VeskelConfig, AValueThatDoesNotFitIsRefusedAndNothingIsWritten) {
    // Gives the store known content, so that the comparison after the refused commands is with a
    // real file.
    ASSERT_EQ(Config(NIMBORA_PLUGIN_RU, {"tounid=1"}).Status, 0);
    const std::string before = ReadFile(Store("libnimbora-ru.ini"));
    struct Case {
        std::vector<std::string> Words;
        std::string Message;
    };
    // Two cases put a word that fits before one that does not: "tounid2=27612" with "PicXY=10",
    // and "WindUnit=1" with "PressureUnit=3". They hold the rule that all words are checked before
    // any is written. The bare "town" only asks for a value, so its message does not end with
    // "nothing was written".
    const Case cases[] = {
        {{"tounid2=27612", "PicXY=10"},
         "veskel: PicXY: \"10\" is not a point X,Y; nothing was written\n"},
        {{"Details=5"},
         "veskel: Details: \"5\" is not a choice from 0 to 4 (0 \"PDA версия\", 1 "
         "\"на 3 дня\", 2 \"на 5 дней\", 3 \"на 7 дней\", 4 \"на 10 дней\"); "
         "nothing was written\n"},
        {{"Caption3=1"},
         "veskel: no setting \"Caption3\" in the plug-in's table; nothing was "
         "written\n"},
        {{"TempUnit=F"},
         "veskel: TempUnit: \"F\" is not a choice from 0 to 1 (0 \"°C (4 °C)\", 1 \"°F (4 °C / "
         "39 °F)\"); nothing was written\n"},
        {{"WindUnit=1", "PressureUnit=3"},
         "veskel: PressureUnit: \"3\" is not a choice from 0 to 2 (0 \"мм рт. ст. (760 мм рт. "
         "ст.)\", 1 \"гПа (760 мм рт. ст. / 1013 гПа)\", 2 \"дюйм рт. ст. (760 мм рт. ст. / "
         "29.92 дюйм рт. ст.)\"); nothing was written\n"},
        {{"town"}, "veskel: no setting \"town\" in the plug-in's table\n"},
        // A slip of the hand is named.
        {{"townid=5"},
         "veskel: no setting \"townid\" in the plug-in's table (did you mean \"tounid\"?); "
         "nothing was written\n"},
        {{"tounid2=-5"},
         "veskel: tounid2: \"-5\" is not a town id from 0 (no window) to 2147483647 (no town "
         "has a negative id); nothing was written\n"},
        // A skin that is not there would show no window, and Setup with it.
        {{"tounid2=7", "BackPic=" + folder.File("nope.png")},
         ("veskel: BackPic: no picture file \"" + folder.File("nope.png") +
          "\"; nothing was written\n")},
        {{"BackPic=" + folder.Path()},
         ("veskel: BackPic: no picture file \"" + folder.Path() + "\"; nothing was written\n")},
        {{"IconFolder=" + folder.File("nope")},
         ("veskel: IconFolder: no folder \"" + folder.File("nope") + "\"; nothing was written\n")},
    };
    for (const Case& c : cases) {
        const Outcome o = Config(NIMBORA_PLUGIN_RU, c.Words);
        EXPECT_EQ(o.Status, 1) << c.Words[0];
        EXPECT_EQ(o.Err, c.Message);
        EXPECT_EQ(o.Out, "");
    }
    // One comparison after all the cases is enough to show a value that slipped in, since no case
    // sets anything back.
    EXPECT_EQ(ReadFile(Store("libnimbora-ru.ini")), before);
    // A picture and a folder that are there are taken, the plug-in's "\\" as "/" too.
    std::ofstream(folder.File("back.png")) << "png";
    // The file holds just the letters "png" and is still taken: this command asks whether the file
    // is there, not whether it decodes. Seeding a store is stricter and refuses such a picture.
    const Outcome taken = Config(NIMBORA_PLUGIN_RU, {"BackPic=" + folder.File("back.png"),
                                                     "IconFolder=" + folder.Path() + "\\"});
    EXPECT_EQ(taken.Status, 0) << taken.Err;
}

TEST_F(VeskelConfig, APasswordIsStoredScrambledAndNeverPrinted) {
    // A store as the plug-in's first start leaves it when no password was ever set.
    std::filesystem::create_directories(folder.File("config"));
    std::ofstream(Store("libnimbora-en.ini")) << "[Nimbora]\nProxyPassword=***\nHash=\n";
    // The stars are in the store but the hash is empty, and the answer is an empty value. So it is
    // the hash that tells whether a password is set, not the stars.
    Outcome o = Config(NIMBORA_PLUGIN_EN, {"ProxyPassword"});
    EXPECT_EQ(o.Out, "ProxyPassword=\n");

    o = Config(NIMBORA_PLUGIN_EN,
               {"ProxyAdress=127.0.0.1:3128", "ProxyUserName=me", "ProxyPassword=s3cret pass"});
    ASSERT_EQ(o.Status, 0) << o.Err;
    const std::string stored = ReadFile(Store("libnimbora-en.ini"));
    EXPECT_FALSE(Has(stored, "s3cret")) << stored;
    EXPECT_TRUE(Has(stored, "ProxyPassword=***\n")) << stored;
    o = Config(NIMBORA_PLUGIN_EN, {});
    EXPECT_TRUE(Has(o.Out, "\nProxyPassword=***\n")) << o.Out;
    EXPECT_FALSE(Has(o.Out + o.Err, "s3cret"));
    // Feeding the listing back keeps the password.
    const auto hashLine = [&] {
        // Reads the file anew on each call, so the same lambda gives the line before and after a
        // change.
        const std::string text = ReadFile(Store("libnimbora-en.ini"));
        // The leading line feed keeps a longer key that ends in "Hash" from matching. The search
        // for the line's end then starts one further on, or it would find that same line feed:
        // from "\nHash=ab\nX=1" the result is "\nHash=ab".
        const std::size_t at = text.find("\nHash=");
        return at == std::string::npos ? std::string()
                                       : text.substr(at, text.find('\n', at + 1) - at);
    };
    const std::string hash = hashLine();
    // With an empty hash the comparison below would hold without any password having been kept.
    ASSERT_NE(hash, "\nHash=");
    // The stars stand for "unchanged". Taken as a new password they would give another hash. The
    // user name changes in the same call, so that the store really is written.
    o = Config(NIMBORA_PLUGIN_EN, {"ProxyPassword=***", "ProxyUserName=you"});
    ASSERT_EQ(o.Status, 0) << o.Err;
    EXPECT_EQ(hashLine(), hash);
}

TEST_F(VeskelConfig, APasswordGivenAsADashIsReadFromStandardInput) {
    // With the dash the password stays out of the argument list, which other processes can usually
    // see.
    Outcome o = Config(NIMBORA_PLUGIN_EN, {"ProxyPassword=-"}, "from stdin\r\nnext line\n");
    ASSERT_EQ(o.Status, 0) << o.Err;
    EXPECT_FALSE(Has(ReadFile(Store("libnimbora-en.ini")), "from stdin"));
    EXPECT_FALSE(Has(o.Out + o.Err, "from stdin"));
    // Not a terminal: no prompt.
    EXPECT_EQ(o.Err, "");

    // Input that ends before any value is an error, not an empty password, and the valid
    // "tounid=5" beside it is held back too.
    o = Config(NIMBORA_PLUGIN_EN, {"ProxyPassword=-", "tounid=5"}, "");
    EXPECT_EQ(o.Status, 1);
    EXPECT_TRUE(Has(o.Err, "ProxyPassword=- reads the value from standard input")) << o.Err;
    EXPECT_FALSE(Has(ReadFile(Store("libnimbora-en.ini")), "tounid=5"));
}

// A store's control bytes reach a terminal escaped, in the form the command takes back.
TEST_F(VeskelConfig, ControlBytesOfTheStoreAreEscapedOnATerminal) {
    std::filesystem::create_directories(folder.File("config"));
    // Raw in the file, as an editor or another program may leave them: C1's CSI in UTF-8,
    // ESC and BEL.
    std::ofstream(Store("libnimbora-en.ini")) << "[Nimbora]\nformat0=\xC2\x9B"
                                                 "2Jred\nPicXY=\x1B]0;x\x07\xC2\x9B\n";
    // On a terminal that obeys C1 codes, the bytes C2 9B followed by "2J" would clear the screen,
    // and ESC ] 0; up to BEL would set the window title.
    const TerminalRun shown =
        RunOnTerminal({VESKEL_PROGRAM, "config", "--config-dir", folder.File("config"),
                       NIMBORA_PLUGIN_EN, "format0", "PicXY"});
    EXPECT_EQ(shown.Status, 0) << shown.Shown;
    // A stored value that does not parse is quoted in a "#" line, escaped in the same way, and
    // does not make the command fail.
    EXPECT_EQ(shown.Shown,
              "format0=\\xC2\\x9B2Jred\n"
              "# PicXY: stored \"\\x1B]0;x\\x07\\xC2\\x9B\", which is not a point X,Y\n");
    // Into a pipe the line is the value as the command takes it back.
    const Outcome piped = Config(NIMBORA_PLUGIN_EN, {"format0"});
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the
    // "2" would become part of "\x9B".
    EXPECT_EQ(piped.Out, "format0=\xC2\x9B"
                         "2Jred\n");
}

// At a terminal the password is asked for on the standard error and not echoed.
TEST_F(VeskelConfig, APasswordTypedAtATerminalIsPromptedForAndNotEchoed) {
    const Typing typing{"ProxyPassword (not shown): ", "typed secret\n"};
    // One command both sets and prints. The words are handled so that the second one already sees
    // the new password, shown as stars.
    const TerminalRun shown =
        RunOnTerminal({VESKEL_PROGRAM, "config", "--config-dir", folder.File("config"),
                       NIMBORA_PLUGIN_EN, "ProxyPassword=-", "ProxyPassword"},
                      &typing);
    EXPECT_EQ(shown.Status, 0) << shown.Shown;
    // The line feed is echoed, so that the output starts on a line of its own.
    EXPECT_EQ(shown.Shown, "ProxyPassword (not shown): \nProxyPassword=***\n");
    EXPECT_EQ(ReadFile(Store("libnimbora-en.ini")).find("typed secret"), std::string::npos);
}

TEST_F(VeskelConfig, AStoreThatCannotBeWrittenGivesAClearMessage) {
    std::filesystem::create_directories(folder.Path());
    // A plain file where the folder should be fails for every user, whereas permission bits would
    // not stop root.
    std::ofstream(folder.File("config")) << "not a folder";
    const Outcome o = Config(NIMBORA_PLUGIN_EN, {"tounid=27612"});
    EXPECT_EQ(o.Status, 1);
    // The message speaks of reading because the store is loaded before anything is written to it.
    EXPECT_EQ(o.Err, "veskel: the store " + Store("libnimbora-en.ini") +
                         " cannot be read (Not a directory)\n");
    EXPECT_EQ(ReadFile(folder.File("config")), "not a folder");
}

TEST_F(VeskelConfig, TheDialogWithoutADisplaySaysSoAndPointsToConfig) {
    const Outcome o =
        Veskel({"settings", "--config-dir", folder.File("config"), NIMBORA_PLUGIN_EN});
    EXPECT_EQ(o.Status, 1);
    EXPECT_EQ(o.Err, "veskel: the settings dialog needs a display, and there is none (DISPLAY "
                     "is not set); veskel config changes the settings without one\n");
}

TEST_F(VeskelConfig, AScriptChangesSettingsAndApplyRestartsThePlugIn) {
    const std::string script = folder.File("script.txt");
    std::ofstream(script) << "settings X=200 \"Greeting=Hello there\"\n"
                             "print\n"
                             "apply\n"
                             "print\n"
                             "apply\n"
                             "settings Mode=7\n";
    const Outcome o = Veskel({"run", "--offscreen", "--config-dir", folder.File("config"),
                              "--script", script, TEST_PLUGIN});
    // The status comes from the refused last line; the steps before it still took effect.
    EXPECT_EQ(o.Status, 1);
    // Nothing shows before apply; after it the restarted plug-in reads the new values.
    EXPECT_TRUE(Has(o.Out, "window 1 handle ")) << o.Out;
    // X=200 was already given when this print ran, but the window is still at its old place.
    EXPECT_TRUE(Has(o.Out, " at 100,50 size 160x90 ")) << o.Out;
    // Window numbers go on across the restart, so the first window listed afterwards is 3 and
    // cannot be mistaken for an earlier one.
    EXPECT_TRUE(Has(o.Out, "settings applied; the plug-in restarted\nwindow 3 handle ")) << o.Out;
    EXPECT_TRUE(Has(o.Out, " at 200,50 size 160x90 ")) << o.Out;
    // An apply with nothing new neither writes nor restarts.
    EXPECT_EQ(o.Out.find("restarted"), o.Out.rfind("restarted"));
    EXPECT_TRUE(Has(o.Out, "\nsettings unchanged\n")) << o.Out;
    EXPECT_TRUE(
        o.Err.starts_with("veskel: script line 6: Mode: \"7\" is not a choice from 0 to 2 (0 "
                          "\"Normal\", 1 \"Locked\", 2 \"Ghost\")\n"))
        << o.Err;
    // The refused Mode is absent, and the keys do not stand in the order in which the script gave
    // them.
    EXPECT_EQ(ReadFile(folder.File("config/libtestplugin.ini")),
              "[TestPlugin]\nGreeting=Hello there\nX=200\n");
}

} // namespace
} // namespace nimbora::test
