// The veskel program end to end, with the test plug-ins: describe, run with a script, the
// snapshots it writes, the store it keeps, and its errors.

#include "shell/veskelex/CairoPtr.h"
#include "tests/shell/veskelex/ShellTest.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempFolder.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

using Outcome = ProcessResult;

// `prefix` runs veskel through another program ("setpriv", "--reuid=...").
Outcome Veskel(const std::vector<std::string>& args, const std::string& input = "",
               const std::vector<std::string>& prefix = {}) {
    if (prefix.empty()) {
        return RunProcess({VESKEL_PROGRAM, args, {}, {}}, input);
    }
    std::vector<std::string> rest(prefix.begin() + 1, prefix.end());
    rest.push_back(VESKEL_PROGRAM);
    rest.insert(rest.end(), args.begin(), args.end());
    return RunProcess({prefix[0], rest, {}, {}, true}, input);
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The output line that starts with `start`, or "".
std::string LineStarting(const std::string& text, const std::string& start) {
    std::size_t at = text.rfind("\n" + start);
    at = text.starts_with(start) ? 0 : at == std::string::npos ? at : at + 1;
    if (at == std::string::npos) {
        return {};
    }
    return text.substr(at, text.find('\n', at) - at);
}

constexpr std::size_t ScriptLineLimit() {
    return 64 * 1024;
}

class VeskelProgram : public ::testing::Test {
protected:
    std::string Script(const std::string& lines) {
        const std::string path = folder.File("script-" + std::to_string(++scripts) + ".txt");
        std::ofstream(path) << lines;
        return path;
    }
    Outcome RunScript(const std::string& lines) {
        return Veskel({"run", "--offscreen", "--config-dir", folder.File("config"), "--script",
                       Script(lines), "--snapshots", folder.File("snapshots"), TEST_PLUGIN});
    }

    TempFolder folder;
    int scripts = 0;
};

// What the plug-in traces is never lost: a run from a terminal shows it with the plug-in's
// name; into a pipe the error output stays the shell's own (the system log has the traces).
TEST_F(VeskelProgram, ThePlugInsTracesReachATerminalWithItsName) {
    const std::vector<std::string> args = {
        "run",      "--offscreen",     "--config-dir", folder.File("config"),
        "--script", Script("print\n"), TEST_PLUGIN};
    std::vector<std::string> argv = {VESKEL_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    const TerminalRun shown = RunOnTerminal(argv);
    EXPECT_EQ(shown.Status, 0) << shown.Shown;
    EXPECT_TRUE(Has(shown.Shown, "veskel: libtestplugin: TestPlugin.InitGlobalModule\n"))
        << shown.Shown;

    const Outcome piped = Veskel(args);
    EXPECT_EQ(piped.Status, 0) << piped.Err;
    EXPECT_FALSE(Has(piped.Err, "TestPlugin.InitGlobalModule")) << piped.Err;
}

TEST_F(VeskelProgram, DescribesAPlugInFromItsInfoAlone) {
    const Outcome o = Veskel({"describe", TEST_PLUGIN});
    ASSERT_EQ(o.Status, 0) << o.Err;
    EXPECT_TRUE(Has(o.Out, "title: Veskel test plug-in\n"));
    EXPECT_TRUE(Has(o.Out, "description:\n  A plug-in for testing the shell.\n  It uses every "
                           "service.\n"));
    EXPECT_TRUE(Has(o.Out, "section: TestPlugin\n"));
    EXPECT_TRUE(Has(o.Out, "settings: 10 rows\n"));
    EXPECT_EQ(LineStarting(o.Out, "  0"), "  0  Caption        section heading  Основные");
    EXPECT_EQ(LineStarting(o.Out, "  3"),
              "  3  Mode           list             Mode  [0 Normal | 1 Locked | 2 Ghost]");
    EXPECT_EQ(LineStarting(o.Out, "  8"), "  8  Font           font             Шрифт");
    // A plug-in without DoneModule can still be described.
    EXPECT_EQ(Veskel({"describe", BROKEN_PLUGIN}).Status, 0);
}

TEST_F(VeskelProgram, RefusesWhatIsNotAPlugInWithAClearMessage) {
    const std::string garbage = folder.File("garbage.so");
    std::ofstream(garbage) << "not a library at all";
    struct Case {
        std::vector<std::string> Args;
        int Status;
        std::string Message;
    };
    const Case cases[] = {
        {{"run", "--offscreen", "--config-dir", folder.File("c"), BROKEN_PLUGIN},
         1,
         "is not a Veskel plug-in: it does not export DoneModule"},
        {{"run", "--offscreen", garbage}, 1, "cannot load"},
        {{"describe", garbage}, 1, "cannot load"},
        {{"describe", folder.File("missing.so")}, 1, "cannot load"},
        {{"run", "--offscreen", "--script", folder.File("none.txt"), TEST_PLUGIN},
         1,
         "the script " + folder.File("none.txt") + " does not exist"},
        {{"run", "--colour", TEST_PLUGIN}, 2, "unknown option --colour"},
        {{"run", "--backend", "qt", TEST_PLUGIN}, 2, "--backend takes xcb or gtk"},
        {{"run", TEST_PLUGIN, "--backend"}, 2, "--backend needs a value"},
        {{"jump"}, 2, "unknown command"},
        {{"run"}, 2, "no plug-in file"},
    };
    for (const Case& c : cases) {
        const Outcome o = Veskel(c.Args);
        EXPECT_EQ(o.Status, c.Status) << c.Args.back() << ": " << o.Err;
        EXPECT_TRUE(Has(o.Err, c.Message)) << o.Err;
    }
}

TEST_F(VeskelProgram, AScriptDrivesThePlugInAsAUserWould) {
    const Outcome o = RunScript("clock 2024-01-15 08:00:30\n"
                                "print\n"
                                "move 1 20,20\n"
                                "hover\n"
                                "print\n"
                                "leave\n"
                                "rclick 1 30,30\n"
                                "menu 1026\n"
                                "wait\n"
                                "advance 59000\n"
                                "print\n"
                                "dblclick 1 10,10\n"
                                "rclick 1 30,30\n"
                                "menu 1030\n"
                                "msgbox 1\n"
                                "drag 1 10,-5\n"
                                "print\n"
                                "quit\n");
    ASSERT_EQ(o.Status, 0) << o.Err;
    const std::vector<std::string> expected = {
        // Started: the main window shown, the hint window hidden below it.
        "window 1 handle ",
        " at 100,50 size 160x90 visible userflag 0 flags 0x9 (skinned,toolwindow) zorder 1 "
        "transparent 0 hint[0] \"Town: Москва\\rTicks: 0\\rUpdates: 0\\r"
        "UTC: 08:00\"",
        " at 100,140 size 160x40 hidden userflag 0",
        // Hovering shows it.
        " at 100,140 size 160x40 visible userflag 1",
        // The menu, its item in Windows-1251 shown as Cyrillic, and the refresh on a thread.
        "menu of window 1 at 130,80: 1026 \"Обновить\" | 1027 \"Detail...\" | - | 1030 \"Error "
        "box\" | 1025 \"Setup\" -> 1026",
        // The timer fired once; the clock moved to 08:01.
        "hint[0] \"Town: Москва\\rTicks: 1\\rUpdates: 1\\rUTC: 08:01\"",
        "open \"http://nimbora.example/towns/27612.htm\"",
        "-> 1030\nhost: before modal\nmsgbox \"Error\" \"Oops \\rsomething went wrong\" type "
        "0x40030 -> 1\nhost: after modal\n",
        // The drag moved both windows.
        " at 110,45 size 160x90 visible",
        " at 110,135 size 160x40",
    };
    std::size_t at = 0;
    for (const std::string& part : expected) {
        const std::size_t found = o.Out.find(part, at);
        ASSERT_NE(found, std::string::npos) << "missing, in order: " << part << "\n" << o.Out;
        at = found;
    }

    // The position was saved when the move ended, and the next run starts there.
    const Outcome again = RunScript("print\n");
    ASSERT_EQ(again.Status, 0) << again.Err;
    EXPECT_TRUE(Has(again.Out, " at 110,45 size 160x90 visible")) << again.Out;
}

TEST_F(VeskelProgram, PrintListsEveryLayerAndTheTextsDrawnIntoIt) {
    const Outcome o = RunScript("print\n");
    ASSERT_EQ(o.Status, 0) << o.Err;
    // In index order under their window; texts decoded from Windows-1251 (the font's
    // charset 204) with the rectangle they were drawn in; a hint window named as such.
    const std::vector<std::string> expected = {
        "window 1 handle ",
        "\nwindow 2 handle ",
        "\nlayers of window 1:\n  layer 0 picture at 0,0 size 160x90 \"",
        "\\\\back.png\"\n  layer 1 picture at 8,8 size 32x32 \"",
        "\\\\0.png\"\n  layer 2 canvas at 0,0 size 160x90\n"
        "    text in 44,8,156,80 \"Привет, мир!\\rМосква\"\n"
        "layers of window 2 (a hint window: no window procedure):\n"
        "  layer 0 picture at 0,0 size 160x40 \"",
        "\\\\hint.png\"\n  layer 1 canvas at 0,0 size 160x40\n"
        "    text in 6,4,154,36 \"Hint: four periods\"\n",
    };
    std::size_t at = 0;
    for (const std::string& part : expected) {
        const std::size_t found = o.Out.find(part, at);
        ASSERT_NE(found, std::string::npos) << "missing, in order: " << part << "\n" << o.Out;
        at = found;
    }
    // The window lines come first, one line each.
    ASSERT_TRUE(o.Out.starts_with("window 1 handle ")) << o.Out;
    const std::size_t second = o.Out.find('\n') + 1;
    const std::size_t third = o.Out.find('\n', second) + 1;
    EXPECT_EQ(o.Out.compare(second, 16, "window 2 handle "), 0) << o.Out;
    EXPECT_EQ(o.Out.compare(third, 19, "layers of window 1:"), 0) << o.Out;
}

TEST_F(VeskelProgram, SnapshotsShowTheLayersAndTheText) {
    const Outcome o = RunScript("snapshot 1 main.png\nmove 1 5,5\nhover\nsnapshot 2\n");
    ASSERT_EQ(o.Status, 0) << o.Err;
    EXPECT_TRUE(Has(o.Out, "snapshot of window 1: " + folder.File("snapshots") + "/main.png"));
    SurfacePtr main(cairo_image_surface_create_from_png(folder.File("snapshots/main.png").c_str()));
    ASSERT_EQ(cairo_surface_status(main.get()), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(main.get()), 160);
    ASSERT_EQ(cairo_image_surface_get_height(main.get()), 90);

    EXPECT_EQ(PixelAt(main.get(), 0, 0).A, 0); // the background's rounded corner
    const Rgba back = PixelAt(main.get(), 150, 80);
    EXPECT_EQ(back.A, 255);
    EXPECT_EQ(back.R, 20);
    EXPECT_EQ(back.G, 40);
    EXPECT_EQ(back.B, 120);
    const Rgba sun = PixelAt(main.get(), 24, 24); // the icon at 8,8
    EXPECT_EQ(sun.R, 255);
    EXPECT_EQ(sun.G, 200);
    EXPECT_EQ(sun.B, 0);

    // White text with its black shadow inside the text rectangle 44,8 to 156,80; none of it
    // below the three lines or left of the rectangle.
    const auto white = [](Rgba p) { return p.R > 200 && p.G > 200 && p.B > 200; };
    const auto black = [](Rgba p) { return p.A == 255 && p.R < 30 && p.G < 30 && p.B < 30; };
    EXPECT_GT(CountPixels(main.get(), {44, 8, 156, 40}, white), 100);
    EXPECT_GT(CountPixels(main.get(), {44, 8, 156, 40}, black), 50);
    EXPECT_EQ(CountPixels(main.get(), {0, 45, 160, 90}, white), 0);
    EXPECT_EQ(CountPixels(main.get(), {0, 0, 43, 90}, white), 0);

    SurfacePtr hint(
        cairo_image_surface_create_from_png(folder.File("snapshots/window-2.png").c_str()));
    ASSERT_EQ(cairo_surface_status(hint.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(PixelAt(hint.get(), 150, 35).G, 80);
    EXPECT_GT(CountPixels(hint.get(), {6, 4, 154, 36}, white), 30);
}

TEST_F(VeskelProgram, OpeningTheSettingsShowsTheStoredValuesAndTheStoreFile) {
    {
        std::filesystem::create_directories(folder.File("config"));
        std::ofstream(folder.File("config/libtestplugin.ini"))
            << "[TestPlugin]\nMode=1\nX=7\nTransparent=40\nIconXY=20,30\n";
    }
    const Outcome o = RunScript("print\nrclick 1 30,30\nmenu 1025\ndrag 1 5,5\n");
    ASSERT_EQ(o.Status, 0) << o.Err;
    EXPECT_TRUE(Has(o.Out, "window 1 handle ")) << o.Out;
    EXPECT_TRUE(Has(o.Out, " at 7,50 size 160x90 visible userflag 0 flags 0x19 "
                           "(skinned,toolwindow,locked) zorder 1 transparent 40"))
        << o.Out;
    EXPECT_TRUE(Has(o.Out, "host: open settings \"/libtestplugin\"\n"));
    EXPECT_TRUE(Has(o.Out, "store: " + folder.File("config") + "/libtestplugin.ini\n"));
    EXPECT_EQ(LineStarting(o.Out, "  3"),
              "  3  Mode           list             Mode  [0 Normal | 1 Locked | 2 Ghost]  = 1 "
              "\"Locked\"");
    EXPECT_EQ(LineStarting(o.Out, "  6"), "  6  IconXY         point            Icon  = 20,30");
    EXPECT_EQ(LineStarting(o.Out, "  5"), "  5  Y              number           Y  = (not stored)");
    EXPECT_TRUE(Has(o.Out, "window 1 is locked: it does not move"));
}

TEST_F(VeskelProgram, ScriptErrorsNameTheLine) {
    struct Case {
        std::string Script;
        std::string Message;
    };
    const Case cases[] = {
        {"print\n\n# comment\nclik 1 2,3\n", "script line 4: unknown command \"clik\""},
        {"click 7 1,1\n", "script line 1: no window 7"},
        {"click 1 1\n", "script line 1: click needs a window number and a point X,Y"},
        {"click 2 1,1\n", "script line 1: window 2 is hidden"},
        {"menu 1026\n", "script line 1: no menu is open"},
        {"rclick 1 5,5\nmenu 4242\n", "script line 2: the menu has no item 4242"},
        {"msgbox 1\n", "script line 1: no message box is open"},
        {"clock 2024-02-30 10:00\n", "script line 1: clock needs a UTC time"},
        {"advance soon\n", "script line 1: advance needs milliseconds"},
        {"advance 604800001\n", "script line 1: advance needs milliseconds, at most 604800000"},
        // The check every writer of a setting passes.
        {"settings TextRect=0,0,214748365,100\n",
         "script line 1: TextRect: \"0,0,214748365,100\" is not a rectangle"},
        {"snapshot 1 /proc/no/such/place.png\n", "script line 1: cannot write"},
    };
    for (const Case& c : cases) {
        const Outcome o = RunScript(c.Script);
        EXPECT_EQ(o.Status, 1) << c.Script;
        EXPECT_TRUE(Has(o.Err, c.Message)) << c.Script << "\n" << o.Err;
    }
}

TEST_F(VeskelProgram, ReadsAScriptFromStandardInput) {
    const Outcome o = Veskel(
        {"run", "--offscreen", "--config-dir", folder.File("config"), "--script", "-", TEST_PLUGIN},
        "print\nrclick 1 5,5\nmenu dismiss\n");
    ASSERT_EQ(o.Status, 0) << o.Err;
    EXPECT_TRUE(Has(o.Out, " at 100,50 size 160x90 visible"));
    EXPECT_TRUE(Has(o.Out, "-> dismissed"));
}

TEST_F(VeskelProgram, ATerminationSignalEndsARunCleanly) {
    Process veskel({VESKEL_PROGRAM,
                    {"run", "--offscreen", "--config-dir", folder.File("config"), TEST_PLUGIN},
                    {},
                    {}});
    // Wait for the line that says it runs, then end it.
    ASSERT_TRUE(veskel.WaitForOutput(Stream::Err, "runs; SIGINT or SIGTERM ends it",
                                     std::chrono::seconds(20)))
        << veskel.Err();
    veskel.Signal(SIGTERM);
    ASSERT_TRUE(veskel.Wait(std::chrono::seconds(60)));
    EXPECT_EQ(veskel.TermSignal(), 0);
    EXPECT_EQ(veskel.Status(), 0) << veskel.Err();
}

// A scripted run whose input stays open ends on SIGTERM or SIGINT at once, with a status
// that says it was stopped.
TEST_F(VeskelProgram, ASignalStopsAScriptedRunWhoseInputStaysOpen) {
    for (const auto& [signal, status] : {std::pair{SIGTERM, 143}, std::pair{SIGINT, 130}}) {
        SCOPED_TRACE(signal);
        Process veskel({VESKEL_PROGRAM,
                        {"run", "--offscreen", "--config-dir", folder.File("config"), "--script",
                         "-", TEST_PLUGIN},
                        {},
                        {}});
        veskel.Write("print\n");
        // Once the line has run, the run waits for the next one, its input still open.
        ASSERT_TRUE(veskel.WaitForOutput(Stream::Out, "window 1 handle", std::chrono::seconds(20)))
            << veskel.Err();
        veskel.Signal(signal);
        // A run that waited for its input would be killed at the limit instead.
        ASSERT_TRUE(veskel.Wait(std::chrono::seconds(60)));
        EXPECT_EQ(veskel.TermSignal(), 0);
        EXPECT_EQ(veskel.Status(), status);
    }
}

// Every file veskel reads is opened without waiting, taken only when it is a regular file,
// and capped: nothing at these names may hang a command or fill its memory.
TEST_F(VeskelProgram, RefusesInputThatCouldNeverWork) {
    // A plug-in file cut short: the loader would map segments that are not there.
    const std::string whole = ReadFile(TEST_PLUGIN);
    ASSERT_GT(whole.size(), 4096u);
    const std::string cut = folder.File("cut.so");
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() / 2);
    const std::string headless = folder.File("headless.so");
    std::ofstream(headless, std::ios::binary) << whole.substr(0, 100);
    // Stores that are no file: a folder, a FIFO, a link to a device, a link to a file.
    const auto storeIn = [&](const std::string& name) {
        std::filesystem::create_directories(folder.File(name));
        return folder.File(name) + "/libtestplugin.ini";
    };
    std::filesystem::create_directories(storeIn("store-folder"));
    ASSERT_EQ(mkfifo(storeIn("store-fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", storeIn("store-zero"));
    std::ofstream(folder.File("elsewhere.ini")) << "[TestPlugin]\nMode=1\n";
    std::filesystem::create_symlink(folder.File("elsewhere.ini"), storeIn("store-link"));
    std::ofstream(storeIn("store-huge")) << std::string(5 * 1024 * 1024, '#');
    // A FIFO as the defaults file beside a plug-in, and as a script.
    std::filesystem::create_directories(folder.File("fifo-defaults"));
    const std::string seeded = folder.File("fifo-defaults/libtestplugin.so");
    std::filesystem::copy_file(TEST_PLUGIN, seeded);
    ASSERT_EQ(mkfifo(folder.File("fifo-defaults/libtestplugin.defaults").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(folder.File("script.fifo").c_str(), 0600), 0);
    const auto run = [&](const std::string& dir) {
        return std::vector<std::string>{"run",      "--offscreen",     "--config-dir", dir,
                                        "--script", Script("print\n"), TEST_PLUGIN};
    };
    const auto config = [&](const std::string& dir) {
        return std::vector<std::string>{"config", "--config-dir", dir, TEST_PLUGIN};
    };
    struct Case {
        std::vector<std::string> Args;
        std::string Message;
    };
    const Case cases[] = {
        {{"describe", cut}, "cannot load " + cut + ": cut short: its headers declare "},
        {{"run", "--offscreen", cut}, "cut short"},
        {{"describe", headless}, "the file has 100\n"},
        {{"run", "--offscreen", "--script", folder.Path(), TEST_PLUGIN}, "is a folder"},
        {{"run", "--offscreen", "--script", folder.File("script.fifo"), TEST_PLUGIN},
         "the script " + folder.File("script.fifo") + " is not a regular file"},
        {run(folder.File("store-folder")),
         "the store " + storeIn("store-folder") + " is a folder, not a file"},
        {run(folder.File("store-fifo")),
         "the store " + storeIn("store-fifo") + " is not a regular file"},
        {config(folder.File("store-fifo")),
         "the store " + storeIn("store-fifo") + " is not a regular file"},
        {run(folder.File("store-zero")), "is a symbolic link, which is not followed"},
        {config(folder.File("store-zero")), "is a symbolic link, which is not followed"},
        {run(folder.File("store-link")), "is a symbolic link, which is not followed"},
        {config(folder.File("store-huge")), "is larger than 4194304 bytes"},
        {{"run", "--offscreen", "--config-dir", folder.File("c"), "--script", Script("print\n"),
          seeded},
         folder.File("fifo-defaults/libtestplugin.defaults") + ": is not a regular file"},
    };
    for (const Case& c : cases) {
        const Outcome o = Veskel(c.Args);
        SCOPED_TRACE(c.Message);
        if (c.Args.back() == seeded) {
            // A defaults file that cannot be read seeds nothing; the run goes on.
            EXPECT_EQ(o.Status, 0) << o.Err;
        } else {
            EXPECT_EQ(o.Status, 1) << o.Err;
            EXPECT_FALSE(Has(o.Out, "window 1")) << o.Out;
        }
        EXPECT_TRUE(Has(o.Err, c.Message)) << o.Err;
    }
    // The file a store's link leads to is left as it was.
    EXPECT_EQ(ReadFile(folder.File("elsewhere.ini")), "[TestPlugin]\nMode=1\n");
}

TEST_F(VeskelProgram, AScriptIsBoundedInItsLinesAndItsLength) {
    const std::string longScript = folder.File("long.txt");
    {
        std::ofstream out(longScript);
        const std::string comments(1024 * 1024, '\n');
        for (int i = 0; i < 17; ++i) {
            out << comments;
        }
    }
    const struct {
        std::string Script;
        const char* Message;
    } cases[] = {
        {"/dev/zero", "the script /dev/zero is not a regular file"},
        {Script("print\n" + std::string(70000, 'x') + "\n"),
         "script line 2 is longer than 65536 bytes"},
        {longScript, "is larger than 16777216 bytes"},
    };
    for (const auto& c : cases) {
        const Outcome o = Veskel({"run", "--offscreen", "--config-dir", folder.File("config"),
                                  "--script", c.Script, TEST_PLUGIN});
        EXPECT_EQ(o.Status, 1) << c.Script;
        EXPECT_TRUE(Has(o.Err, c.Message)) << c.Script << ": " << o.Err;
    }
    // A line at the limit is still a line.
    const Outcome atLimit = RunScript("# " + std::string(ScriptLineLimit() - 2, 'x') + "\nprint\n");
    EXPECT_EQ(atLimit.Status, 0) << atLimit.Err;
}

TEST_F(VeskelProgram, AStoreThatDoesNotReadIsSetAsideWithOneMessage) {
    const std::string store = folder.File("config/libtestplugin.ini");
    std::filesystem::create_directories(folder.File("config"));
    std::ofstream(store) << "[TestPlugin\nMode=1\n";
    // Each move saves the position.
    const Outcome o = RunScript("drag 1 5,5\ndrag 1 5,5\n");
    ASSERT_EQ(o.Status, 0) << o.Err;
    const std::string message = "the store " + store +
                                " could not be read; its settings started from their defaults, "
                                "and the old file is kept as " +
                                store + ".broken\n";
    EXPECT_TRUE(Has(o.Err, message)) << o.Err;
    EXPECT_EQ(o.Err.find(message), o.Err.rfind(message)) << o.Err;
    EXPECT_EQ(ReadFile(store + ".broken"), "[TestPlugin\nMode=1\n");
    // The next run reads the new store and has nothing to say about it.
    const Outcome again = RunScript("print\n");
    EXPECT_FALSE(Has(again.Err, "could not be read")) << again.Err;
}

// A store that cannot be read is said at the start; a position the plug-in cannot save (a
// full disk) is said when the save fails. Neither ends the run.
TEST_F(VeskelProgram, AStoreThatCannotBeReadOrWrittenIsSaid) {
    const std::string store = folder.File("config/libtestplugin.ini");
    std::filesystem::create_directories(folder.File("config"));
    {
        std::ofstream(store) << "[TestPlugin]\nMode=1\n";
        ASSERT_EQ(chmod(store.c_str(), 0), 0);
        std::vector<std::string> prefix;
        if (geteuid() == 0) {
            // Root reads any file: the run goes to a user who may not read this one.
            ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
            ASSERT_EQ(chmod(folder.File("config").c_str(), 0755), 0);
            prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
        }
        const Outcome o = Veskel({"run", "--offscreen", "--config-dir", folder.File("config"),
                                  "--script", Script("print\n"), TEST_PLUGIN},
                                 "", prefix);
        EXPECT_EQ(o.Status, 0) << o.Err;
        EXPECT_TRUE(Has(o.Err, "veskel: the store " + store +
                                   " cannot be read (Permission denied); the plug-in starts "
                                   "with its defaults, and what it saves is lost\n"))
            << o.Err;
        EXPECT_TRUE(Has(o.Out, "window 1 handle")) << o.Out;
        std::filesystem::remove(store);
    }
    {
        const SmallDisk disk(folder.File("config"), 64 * 1024);
        if (!disk.Mounted()) {
            GTEST_SKIP() << "a full disk needs the right to mount one";
        }
        std::ofstream(store) << "[TestPlugin]\nX=1\nY=2\n";
        std::ofstream(store + ".lock") << "";
        ASSERT_TRUE(disk.Fill());
        const Outcome o = RunScript("drag 1 5,5\nquit\n");
        EXPECT_EQ(o.Status, 0) << o.Err;
        EXPECT_TRUE(Has(o.Err, "veskel: cannot save the store " + store + ": ")) << o.Err;
        EXPECT_TRUE(Has(o.Err, "; the plug-in's change is lost\n")) << o.Err;
        EXPECT_EQ(ReadFile(store), "[TestPlugin]\nX=1\nY=2\n");
    }
}

} // namespace
} // namespace nimbora::test
