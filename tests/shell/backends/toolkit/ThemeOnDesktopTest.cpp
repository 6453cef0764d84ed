// A desktop run starts without the desktop theme, yet what a person sees themed (the context
// menu, the tooltip) looks as it does with the theme read from the start: the same run of
// veskel with the test plug-in on a private X desktop, once as it starts by itself and once
// with the person's own GTK_THEME, gives menus and tooltips of the same size.

#include "tests/support/TempFolder.h"
#include "tests/support/XServer.h"

#include <csignal>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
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
        std::optional<XRect> menu;
        std::optional<XRect> tooltip;
    };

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
        // A popup may show first at a stand-in size of 10 x 10, before it is sized to its
        // items: its size counts once it is larger.
        const auto sized = [&](std::optional<XRect>& into) {
            return XServer::WaitFor(
                [&] {
                    const std::vector<unsigned long> popups = server->Popups();
                    into = popups.empty() ? std::nullopt : server->Geometry(popups.back());
                    return into && (into->width > 10 || into->height > 10);
                },
                10s);
        };
        sized(seen.menu);
        server->Run({"xdotool", "key", "Escape"});
        EXPECT_TRUE(XServer::WaitFor([&] { return server->Popups().empty(); }, 10s));
        server->Run({"xdotool", "mousemove", "--sync", "140", "90"});
        server->Run({"xdotool", "mousemove", "--sync", "141", "90"});
        sized(seen.tooltip);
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
    ASSERT_TRUE(own.menu && themed.menu);
    EXPECT_EQ(own.menu->width, themed.menu->width);
    EXPECT_EQ(own.menu->height, themed.menu->height);
    ASSERT_TRUE(own.tooltip && themed.tooltip);
    EXPECT_EQ(own.tooltip->width, themed.tooltip->width);
    EXPECT_EQ(own.tooltip->height, themed.tooltip->height);
}

} // namespace
} // namespace nimbora::test
