// A desktop run starts without the desktop theme, yet what a person sees themed (the context
// menu, the tooltip) looks as it does with the theme read from the start: the same run of
// veskel with the test plug-in on a private X desktop, once as it starts by itself and once
// with the person's own GTK_THEME, gives menus and tooltips of the same size. And what the
// run tells the toolkit at its start stays out of the programs it starts: an address opened
// at once (before any menu) reaches its handler with the person's environment.

#include "tests/support/TempFolder.h"
#include "tests/support/XServer.h"

#include <csignal>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace nimbora::test {
namespace {

using namespace std::chrono_literals;

class ThemeOnDesktop : public ::testing::Test {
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

    struct Seen {
        std::optional<XRect> Menu;
        std::optional<XRect> Tooltip;
    };

    // The place of the popup that opens, once GTK has given it its size: a new popup is mapped
    // small first and grows to its content a moment later.
    std::optional<XRect> SettledPopup() {
        std::optional<XRect> place;
        XServer::WaitFor(
            [&] {
                const std::vector<unsigned long> popups = server->Popups();
                if (popups.empty()) {
                    return false;
                }
                const std::optional<XRect> first = server->Geometry(popups.back());
                std::this_thread::sleep_for(50ms);
                place = server->Geometry(popups.back());
                return first && place && first->Width == place->Width &&
                       first->Height == place->Height && place->Width > 10 && place->Height > 10;
            },
            10s);
        return place;
    }

    // Runs the test plug-in on the desktop with GTK_THEME as given (unset when empty), opens
    // its menu, closes it, rests the pointer for the tooltip, and ends the run.
    Seen Run(const std::string& theme) {
        Seen seen;
        TempFolder folder;
        GSubprocessLauncher* launcher = g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
            G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
        if (theme.empty()) {
            g_subprocess_launcher_unsetenv(launcher, "GTK_THEME");
        } else {
            g_subprocess_launcher_setenv(launcher, "GTK_THEME", theme.c_str(), TRUE);
        }
        const std::string config = folder.File("config");
        const char* argv[] = {VESKEL_PROGRAM, "run",       "--config-dir",
                              config.c_str(), TEST_PLUGIN, nullptr};
        GError* error = nullptr;
        GSubprocess* veskel = g_subprocess_launcher_spawnv(launcher, argv, &error);
        g_object_unref(launcher);
        EXPECT_NE(veskel, nullptr) << (error ? error->message : "");
        g_clear_error(&error);
        if (!veskel) {
            return seen;
        }
        unsigned long window = 0;
        EXPECT_TRUE(XServer::WaitFor(
            [&] {
                window = server->FindByTitle("veskel window 1");
                return window != 0 && server->Viewable(window);
            },
            15s));
        // The test plug-in's window stands at 100,50 (160 x 90); its hint lies on the whole.
        server->Run({"xdotool", "mousemove", "--sync", "130", "80", "click", "3"});
        seen.Menu = SettledPopup();
        server->Run({"xdotool", "key", "Escape"});
        EXPECT_TRUE(XServer::WaitFor([&] { return server->Popups().empty(); }, 10s));
        server->Run({"xdotool", "mousemove", "--sync", "140", "90"});
        server->Run({"xdotool", "mousemove", "--sync", "141", "90"});
        seen.Tooltip = SettledPopup();
        server->Run({"xdotool", "mousemove", "--sync", "900", "700"});
        g_subprocess_send_signal(veskel, SIGTERM);
        EXPECT_TRUE(g_subprocess_wait(veskel, nullptr, nullptr));
        g_object_unref(veskel);
        return seen;
    }

    static XServer* server;
    static std::string startError;
};

XServer* ThemeOnDesktop::server = nullptr;
std::string ThemeOnDesktop::startError;

TEST_F(ThemeOnDesktop, MenusAndTooltipsLookAsWithTheThemeReadFromTheStart) {
    const Seen own = Run("");
    const Seen themed = Run("Adwaita"); // the person's choice: read at the start
    ASSERT_TRUE(own.Menu && themed.Menu);
    EXPECT_EQ(own.Menu->Width, themed.Menu->Width);
    EXPECT_EQ(own.Menu->Height, themed.Menu->Height);
    ASSERT_TRUE(own.Tooltip && themed.Tooltip);
    EXPECT_EQ(own.Tooltip->Width, themed.Tooltip->Width);
    EXPECT_EQ(own.Tooltip->Height, themed.Tooltip->Height);
}

TEST_F(ThemeOnDesktop, AnAddressOpensWithThePersonsEnvironment) {
    TempFolder folder;
    // The handler of http addresses records the address and what it was given.
    const std::string record = folder.File("opened");
    const std::string script = folder.File("recorder.sh");
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s|%s|%s\\n' \"$1\" \"${GTK_THEME-unset}\" "
                             "\"${NO_AT_BRIDGE-unset}\" \"${GDK_GL-unset}\" > "
                          << record << ".part && mv " << record << ".part " << record << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(folder.File("data/applications"));
    std::ofstream(folder.File("data/applications/recorder.desktop"))
        << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << script
        << " %u\nMimeType=x-scheme-handler/http;\n";
    std::filesystem::create_directories(folder.File("xdg-config"));
    std::ofstream(folder.File("xdg-config/mimeapps.list"))
        << "[Default Applications]\nx-scheme-handler/http=recorder.desktop\n";

    GSubprocessLauncher* launcher = g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
        G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
    // A person's session: none of the switches set, the recorder as the browser.
    for (const char* name : {"GTK_THEME", "NO_AT_BRIDGE", "GDK_GL", "GTK_MODULES"}) {
        g_subprocess_launcher_unsetenv(launcher, name);
    }
    g_subprocess_launcher_setenv(launcher, "XDG_DATA_HOME", folder.File("data").c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher, "XDG_CONFIG_HOME", folder.File("xdg-config").c_str(),
                                 TRUE);
    const std::string config = folder.File("config");
    const char* argv[] = {VESKEL_PROGRAM, "run",       "--config-dir",
                          config.c_str(), TEST_PLUGIN, nullptr};
    GError* error = nullptr;
    GSubprocess* veskel = g_subprocess_launcher_spawnv(launcher, argv, &error);
    g_object_unref(launcher);
    ASSERT_NE(veskel, nullptr) << (error ? error->message : "");
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            const unsigned long window = server->FindByTitle("veskel window 1");
            return window != 0 && server->Viewable(window);
        },
        15s));
    // A double click on the test plug-in's window opens its detail address.
    server->Run({"xdotool", "mousemove", "--sync", "130", "80", "click", "--repeat", "2", "--delay",
                 "80", "1"});
    EXPECT_TRUE(XServer::WaitFor([&] { return std::filesystem::exists(record); }, 10s));
    std::ifstream in(record);
    const std::string opened((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    EXPECT_EQ(opened, "http://nimbora.example/towns/27612.htm|unset|unset|unset\n");
    g_subprocess_send_signal(veskel, SIGTERM);
    EXPECT_TRUE(g_subprocess_wait(veskel, nullptr, nullptr));
    g_object_unref(veskel);
}

} // namespace
} // namespace nimbora::test
