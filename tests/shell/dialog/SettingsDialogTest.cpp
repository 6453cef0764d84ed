// The settings dialog on a private X desktop, driven as a person drives it: `veskel settings`
// with the real plug-in files, keys typed with xdotool, the store read afterwards. A
// screenshot of each build's dialog is left in the build tree (screenshots/) to look at.

#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XServer.h"

#include <csignal>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace nimbora::test {
namespace {

using namespace std::chrono_literals;

class SettingsDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new XServer;
        std::string error;
        if (!server->Start(error)) {
            startError = error;
        }
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(startError.empty()) << startError; }
    void TearDown() override { process.reset(); }

    // Starts the dialog with the row's control focused and waits until its window is viewable.
    unsigned long Open(const char* plugin, const char* title, const char* focus) {
        const std::string dir = folder.File("config");
        process = std::make_unique<Process>(ProcessLaunch{
            VESKEL_PROGRAM, {"settings", "--config-dir", dir, "--focus", focus, plugin}, {}, {}});
        unsigned long window = 0;
        XServer::WaitFor(
            [&] {
                window = server->FindByTitle(title);
                return window != 0 && server->Viewable(window);
            },
            // A loaded machine can take long to start GTK under the sanitizers.
            30s);
        // Keys go to the focused window: wait until the window manager has given it the focus.
        const bool focused =
            window != 0 &&
            XServer::WaitFor(
                [&] {
                    const CommandResult active = server->Run({"xdotool", "getactivewindow"});
                    return active.output == std::to_string(window) + "\n";
                },
                5s);
        return focused ? window : 0;
    }
    void Keys(const std::vector<std::string>& args) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_EQ(server->Run(argv).status, 0);
    }
    // Everything the program printed, once it has ended.
    std::string Ended() {
        EXPECT_TRUE(process->Wait(60s));
        const std::string text = process->Out() + process->Err();
        process.reset();
        return text;
    }
    void Screenshot(const std::string& name) {
        std::filesystem::create_directories(SCREENSHOT_DIR);
        std::string error;
        EXPECT_TRUE(server->Screenshot(std::string(SCREENSHOT_DIR) + "/" + name, error)) << error;
    }

    static XServer* server;
    static std::string startError;
    TempFolder folder;
    std::unique_ptr<Process> process;
};

XServer* SettingsDialog::server = nullptr;
std::string SettingsDialog::startError;

TEST_F(SettingsDialog, ATownTypedAndAppliedReachesTheStoreOfBothBuilds) {
    struct Build {
        const char* plugin;
        const char* title;
        const char* pages;
        const char* store;
    };
    const Build builds[] = {
        {NIMBORA_PLUGIN_RU, "Settings: Veskel Nimbora", "Основные, Скин, Города",
         "libnimbora-ru.ini"},
        {NIMBORA_PLUGIN_EN, "Settings: Nimbora weather plugin", "Main, Skin, City",
         "libnimbora-en.ini"},
    };
    for (const Build& build : builds) {
        SCOPED_TRACE(build.plugin);
        const std::string store = folder.File("config/" + std::string(build.store));
        std::filesystem::create_directories(folder.File("config"));
        std::ofstream(store) << "[Nimbora]\nProxyPassword=***\nHash=\\x0Bx\ntounid=1\n";
        ASSERT_NE(Open(build.plugin, build.title, "tounid"), 0u);
        Keys({"key", "ctrl+a"});
        Keys({"type", "27612"});
        Keys({"key", "alt+a"});
        EXPECT_TRUE(XServer::WaitFor(
            [&] { return ReadFile(store).find("tounid=27612") != std::string::npos; }, 5s));
        Screenshot(std::string("settings-dialog-") + build.store + ".png");
        Keys({"key", "alt+o"});
        const std::string out = Ended();
        EXPECT_NE(out.find(std::string("settings dialog open: ") + build.pages + "\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("settings saved in " + store + "\n"), std::string::npos) << out;
        // Only the changed row was written: the password's mark stays as the plug-in left it.
        EXPECT_EQ(ReadFile(store), "[Nimbora]\nProxyPassword=***\nHash=\\x0Bx\ntounid=27612\n");
    }
}

// The unit rows stand on the Main tab, after its other rows, as choices of their own.
TEST_F(SettingsDialog, AUnitChosenOnTheMainTabReachesTheStore) {
    const std::string store = folder.File("config/libnimbora-en.ini");
    std::filesystem::create_directories(folder.File("config"));
    std::ofstream(store) << "[Nimbora]\ntounid=1\n";
    ASSERT_NE(Open(NIMBORA_PLUGIN_EN, "Settings: Nimbora weather plugin", "TempUnit"), 0u);
    Keys({"key", "Down"});
    Keys({"key", "alt+a"});
    EXPECT_TRUE(XServer::WaitFor(
        [&] { return ReadFile(store).find("TempUnit=1") != std::string::npos; }, 5s));
    Screenshot("settings-dialog-units.png");
    Keys({"key", "alt+o"});
    const std::string out = Ended();
    EXPECT_NE(out.find("settings dialog open: Main, Skin, City\n"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(store), "[Nimbora]\ntounid=1\nTempUnit=1\n");
}

TEST_F(SettingsDialog, CancelWritesNothingAndOnlyWhatAPersonTypedIsWritten) {
    const std::string store = folder.File("config/libnimbora-en.ini");
    std::filesystem::create_directories(folder.File("config"));
    std::ofstream(store) << "[Nimbora]\nProxyPassword=***\ntounid=1\n";

    ASSERT_NE(Open(NIMBORA_PLUGIN_EN, "Settings: Nimbora weather plugin", "tounid"), 0u);
    Keys({"key", "ctrl+a"});
    Keys({"type", "999"});
    Keys({"key", "alt+c"});
    EXPECT_EQ(Ended().find("saved"), std::string::npos);
    EXPECT_EQ(ReadFile(store), "[Nimbora]\nProxyPassword=***\ntounid=1\n");

    ASSERT_NE(Open(NIMBORA_PLUGIN_EN, "Settings: Nimbora weather plugin", "ProxyPassword"), 0u);
    Keys({"key", "ctrl+a"});
    Keys({"type", "n3w pass"});
    Keys({"key", "alt+o"});
    Ended();
    // Scrambled as the plug-in keeps it ('n' ^ 0x1F is 'q'), never in clear.
    EXPECT_EQ(ReadFile(store), "[Nimbora]\nProxyPassword=***\ntounid=1\nHash=q,h?o~ll\n");

    // A row that is not stored shows 0; a 0 typed there is a person's choice and is written.
    ASSERT_NE(Open(NIMBORA_PLUGIN_EN, "Settings: Nimbora weather plugin", "tounid2"), 0u);
    Keys({"key", "ctrl+a"});
    Keys({"type", "0"});
    Keys({"key", "alt+o"});
    Ended();
    EXPECT_EQ(ReadFile(store),
              "[Nimbora]\nProxyPassword=***\ntounid=1\nHash=q,h?o~ll\ntounid2=0\n");
}

// A skin picture that is not there would show no window, and Setup with it: refused with a
// message, and nothing is written.
TEST_F(SettingsDialog, APictureThatIsNotThereIsRefusedWithAMessage) {
    const std::string store = folder.File("config/libnimbora-en.ini");
    std::filesystem::create_directories(folder.File("config"));
    std::ofstream(store) << "[Nimbora]\ntounid=1\n";
    const unsigned long dialog =
        Open(NIMBORA_PLUGIN_EN, "Settings: Nimbora weather plugin", "BackPic");
    ASSERT_NE(dialog, 0u);
    Keys({"key", "ctrl+a"});
    Keys({"type", folder.File("nope.png")});
    Keys({"key", "alt+a"});
    // The message box takes the focus from the dialog.
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            const CommandResult active = server->Run({"xdotool", "getactivewindow"});
            return active.status == 0 && active.output != std::to_string(dialog) + "\n";
        },
        5s));
    Screenshot("settings-dialog-missing-picture.png");
    Keys({"key", "Return"});
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            const CommandResult active = server->Run({"xdotool", "getactivewindow"});
            return active.output == std::to_string(dialog) + "\n";
        },
        5s));
    Keys({"key", "alt+c"});
    const std::string out = Ended();
    EXPECT_EQ(out.find("saved in"), std::string::npos) << out;
    EXPECT_EQ(ReadFile(store), "[Nimbora]\ntounid=1\n");
}

// The whole road in a desktop run: the widget's menu, its Setup command, the dialog, Apply,
// and the plug-in restarted with the new value. Needs the shell's desktop backend.
TEST_F(SettingsDialog, SetupInTheWidgetsMenuOpensItAndApplyRestartsThePlugIn) {
    const std::string store = folder.File("config/libtestplugin.ini");
    std::filesystem::create_directories(folder.File("config"));
    std::ofstream(store) << "[TestPlugin]\nGreeting=Hi\n";
    const std::string dir = folder.File("config");
    process = std::make_unique<Process>(
        ProcessLaunch{VESKEL_PROGRAM, {"run", "--config-dir", dir, TEST_PLUGIN}, {}, {}});
    std::string errors;
    unsigned long widget = 0;
    XServer::WaitFor(
        [&] {
            errors = process->Err();
            widget = server->FindByTitle("veskel window 1");
            return (widget && server->Viewable(widget)) ||
                   errors.find("offscreen") != std::string::npos;
        },
        15s);
    ASSERT_EQ(errors.find("offscreen"), std::string::npos) << errors;
    ASSERT_NE(widget, 0u) << errors;

    // The test plug-in's window stands at 100,50; its last menu item is Setup.
    Keys({"mousemove", "--sync", "130", "80", "click", "3"});
    ASSERT_TRUE(XServer::WaitFor([&] { return !server->Popups().empty(); }, 10s));
    Keys({"key", "Up", "Return"});
    unsigned long dialog = 0;
    ASSERT_TRUE(XServer::WaitFor(
        [&] {
            dialog = server->FindByTitle("Settings: Veskel test plug-in");
            return dialog && server->Viewable(dialog) &&
                   server->Run({"xdotool", "getactivewindow"}).output ==
                       std::to_string(dialog) + "\n";
        },
        10s));
    // The focus starts in the first field (the pictures folder); Greeting is two fields on.
    Keys({"key", "Tab", "Tab", "ctrl+a"});
    Keys({"type", "Hallo Welt"});
    Keys({"key", "alt+a"});
    EXPECT_TRUE(XServer::WaitFor(
        [&] { return ReadFile(store) == "[TestPlugin]\nGreeting=Hallo Welt\n"; }, 5s))
        << ReadFile(store);
    // The plug-in started again: its first window is gone and a new one is there.
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            const unsigned long again = server->FindByTitle("veskel window 3");
            return again && server->Viewable(again) && server->FindByTitle("veskel window 1") == 0;
        },
        10s));
    // What concerns the person reaches the terminal at once, not at the end of the run.
    const std::string applied = "host: settings applied; the plug-in restarts\n";
    EXPECT_TRUE(
        XServer::WaitFor([&] { return process->Out().find(applied) != std::string::npos; }, 5s))
        << process->Out();
    Keys({"key", "alt+c"});
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            return server->FindByTitle("Settings: Veskel test "
                                       "plug-in") == 0;
        },
        5s));
    process->Signal(SIGTERM);
    const std::string out = Ended();
    // The host's reports are for scripts and --verbose: none on a person's terminal.
    EXPECT_EQ(out.find("host: open settings"), std::string::npos) << out;
    EXPECT_NE(out.find(applied), std::string::npos) << out;
}

} // namespace
} // namespace nimbora::test
