// The veskel program on the desktop, as a user runs it, with the test plug-in and with the
// forecast plug-in fed from the loopback server: real windows that a person can drag,
// double-click, right-click and hover; a clear message and an offscreen run without a
// display; a clear end when the display goes away.

#include "tests/shell/backends/gtk/DesktopTest.h"
#include "tests/support/FeedServer.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/support/XPanel.h"

#include <algorithm>
#include <cairo.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <set>
#include <unistd.h>
#include <vector>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

// A menu may be the run's first use of the toolkit, which then loads: slow under the
// sanitizers on a loaded machine.
constexpr std::chrono::seconds kFirstPopupWait{30};

// One veskel process with its error output collected; ended when the object goes.
class Veskel {
public:
    Veskel(const std::string& configDir, const std::string& display, int scale = 0,
           const char* plugin = TEST_PLUGIN, const std::vector<std::string>& extraEnv = {},
           const std::vector<std::string>& options = {})
        : process_(LaunchOf(configDir, display, scale, plugin, extraEnv, options)) {}

    std::string Errors() const { return process_.Err(); }
    pid_t Pid() const { return process_.Pid(); }
    // The exit status once it has ended within the limit (128 + the signal for one that a
    // signal ended); -1 otherwise.
    int Wait(std::chrono::milliseconds limit) {
        if (!process_.Wait(limit)) {
            return -1;
        }
        return process_.TermSignal() != 0 ? 128 + process_.TermSignal() : process_.Status();
    }
    void Terminate() { process_.Signal(SIGTERM); }

private:
    static ProcessLaunch LaunchOf(const std::string& configDir, const std::string& display,
                                  int scale, const char* plugin,
                                  const std::vector<std::string>& extraEnv,
                                  const std::vector<std::string>& options) {
        std::vector<std::string> args{"run"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"--config-dir", configDir, plugin});
        ProcessLaunch launch{VESKEL_PROGRAM, args, extraEnv, {"GDK_SCALE"}};
        if (display.empty()) {
            launch.UnsetEnv.push_back("DISPLAY");
        } else {
            launch.SetEnv.push_back("DISPLAY=" + display);
        }
        if (scale > 0) {
            launch.SetEnv.push_back("GDK_SCALE=" + std::to_string(scale));
        }
        return launch;
    }

    Process process_;
};

// The toolkit's libraries (GTK, GDK, the accessibility kit) that the process has mapped.
std::set<std::string> ToolkitLibraries(pid_t pid) {
    std::set<std::string> found;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const std::string name = line.substr(line.find_last_of('/') + 1);
        for (const char* prefix : {"libgtk", "libgdk-", "libgdk_", "libatk"}) {
            if (line.find('/') != std::string::npos && name.rfind(prefix, 0) == 0) {
                found.insert(name);
            }
        }
    }
    return found;
}

std::string Joined(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += name + " ";
    }
    return text;
}

bool IsBackground(ScreenPixel p) {
    return p.R < 8 && std::abs(p.G - 160) < 8 && p.B < 8;
}

class VeskelOnDesktop : public ::testing::Test {
protected:
    TempFolder folder_;
};

TEST_F(VeskelOnDesktop, TheTestPluginIsAWidgetAPersonCanUse) {
    XServer& desktop = Desktop();
    Veskel veskel(folder_.File("config"), desktop.DisplayName());
    const unsigned long main = ShownWindow(desktop, 1);
    ASSERT_NE(main, 0u) << veskel.Errors();
    // Its place, clean rounded corners and its own pixels inside.
    const std::optional<XRect> place = desktop.Geometry(main);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->X, 100);
    EXPECT_EQ(place->Y, 50);
    const std::string shot = folder_.File("shot.png");
    std::string error;
    ASSERT_TRUE(XServer::WaitFor(
        [&] {
            if (!desktop.Screenshot(shot, error)) {
                return false;
            }
            const Screenshot screen(shot);
            const ScreenPixel inside = screen.At(180, 120);
            return IsBackground(screen.At(100, 50)) && !IsBackground(inside) &&
                   inside.R + inside.G + inside.B > 30;
        },
        std::chrono::seconds(10)));

    // The second window is made only when it first shows: until then the window manager and
    // the compositor have nothing of it to take in.
    EXPECT_EQ(desktop.FindByTitle(GtkBackend::Title(2)), 0u);
    // Hover shows the second window under it; leaving hides it.
    desktop.Run(
        {"xdotool", "mousemove", "--sync", "150", "100", "mousemove", "--sync", "152", "101"});
    const unsigned long hint = ShownWindow(desktop, 2, std::chrono::seconds(10));
    ASSERT_NE(hint, 0u);
    desktop.Run({"xdotool", "mousemove", "--sync", "700", "600"});
    ASSERT_TRUE(
        XServer::WaitFor([&] { return !desktop.Viewable(hint); }, std::chrono::seconds(10)));

    // A drag moves it and the plug-in saves the place where it ended.
    desktop.Run({"xdotool",   "mousemove", "--sync", "150", "100",       "mousedown", "1",
                 "mousemove", "--sync",    "160",    "105", "mousemove", "--sync",    "180",
                 "120",       "mousemove", "--sync", "190", "130",       "mouseup",   "1"});
    const std::string store = folder_.File("config/libtestplugin.ini");
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            const std::string text = ReadFile(store);
            return text.find("X=140") != std::string::npos &&
                   text.find("Y=80") != std::string::npos;
        },
        std::chrono::seconds(10)))
        << ReadFile(store);

    // Double-click opens the detail page; right-click opens the menu, Escape closes it.
    desktop.Run({"xdotool", "mousemove", "--sync", "200", "140", "click", "--repeat", "2",
                 "--delay", "80", "1"});
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            return ReadFile(OpenedUrlsFile()).find("http://nimbora.example/towns/27612.htm") !=
                   std::string::npos;
        },
        std::chrono::seconds(10)));
    desktop.Run({"xdotool", "click", "3"});
    ASSERT_TRUE(XServer::WaitFor([&] { return !desktop.Popups().empty(); }, kFirstPopupWait));
    desktop.Run({"xdotool", "key", "Escape"});
    EXPECT_TRUE(
        XServer::WaitFor([&] { return desktop.Popups().empty(); }, std::chrono::seconds(10)));

    // A stop while the menu is open ends the run all the same. Right after a menu closes, a
    // slow machine can still be ending the first menu's grab and lose the next click, so a
    // person clicks again: a few tries, within a bound.
    bool opened = false;
    for (int attempt = 0; attempt < 5 && !opened; ++attempt) {
        desktop.Run({"xdotool", "click", "3"});
        opened =
            XServer::WaitFor([&] { return !desktop.Popups().empty(); }, std::chrono::seconds(6));
    }
    ASSERT_TRUE(opened);
    veskel.Terminate();
    EXPECT_EQ(veskel.Wait(std::chrono::seconds(15)), 0) << veskel.Errors();
    EXPECT_TRUE(XServer::WaitFor([&] { return desktop.FindByTitle(GtkBackend::Title(1)) == 0; },
                                 std::chrono::seconds(5)));
}

// A run that nobody right-clicks or hovers shows its windows without the toolkit: no GTK, GDK
// or accessibility library is mapped. The first menu brings GTK into the same process, and
// the menu works by keyboard as before.
TEST_F(VeskelOnDesktop, TheToolkitComesOnlyWithTheFirstPopup) {
    XServer& desktop = Desktop();
    desktop.Run({"xdotool", "mousemove", "--sync", "900", "700"});
    Veskel veskel(folder_.File("config"), desktop.DisplayName());
    const unsigned long main = ShownWindow(desktop, 1);
    ASSERT_NE(main, 0u) << veskel.Errors();
    const std::string shot = folder_.File("shot.png");
    std::string error;
    ASSERT_TRUE(XServer::WaitFor(
        [&] {
            if (!desktop.Screenshot(shot, error)) {
                return false;
            }
            const Screenshot screen(shot);
            return screen.Ok() && !IsBackground(screen.At(180, 120));
        },
        std::chrono::seconds(10)));
    EXPECT_NE(veskel.Errors().find("veskel: windows on X11\n"), std::string::npos)
        << veskel.Errors();
    EXPECT_EQ(Joined(ToolkitLibraries(veskel.Pid())), "");

    desktop.Run({"xdotool", "mousemove", "--sync", "130", "80", "click", "3"});
    ASSERT_TRUE(XServer::WaitFor([&] { return !desktop.Popups().empty(); }, kFirstPopupWait));
    const std::set<std::string> loaded = ToolkitLibraries(veskel.Pid());
    EXPECT_TRUE(std::any_of(loaded.begin(), loaded.end(), [](const std::string& name) {
        return name.rfind("libgtk-3", 0) == 0;
    })) << Joined(loaded);
    desktop.Run({"xdotool", "key", "Escape"});
    EXPECT_TRUE(
        XServer::WaitFor([&] { return desktop.Popups().empty(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(desktop.Viewable(main));
    veskel.Terminate();
    EXPECT_EQ(veskel.Wait(std::chrono::seconds(15)), 0) << veskel.Errors();
}

// Asked for, the toolkit's own windows show the plug-in: the fallback stays usable.
TEST_F(VeskelOnDesktop, TheToolkitsWindowsAreTheFallbackWhenAskedFor) {
    XServer& desktop = Desktop();
    Veskel veskel(folder_.File("config"), desktop.DisplayName(), 0, TEST_PLUGIN, {},
                  {"--backend", "gtk"});
    const unsigned long main = ShownWindow(desktop, 1);
    ASSERT_NE(main, 0u) << veskel.Errors();
    EXPECT_NE(veskel.Errors().find("veskel: windows on X11 (GTK)"), std::string::npos)
        << veskel.Errors();
    const std::optional<XRect> place = desktop.Geometry(main);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->X, 100);
    EXPECT_EQ(place->Y, 50);
    EXPECT_NE(Joined(ToolkitLibraries(veskel.Pid())).find("libgtk-3"), std::string::npos);
    veskel.Terminate();
    EXPECT_EQ(veskel.Wait(std::chrono::seconds(15)), 0) << veskel.Errors();
}

// The forecast plug-in with the default skin and two towns: both windows show their feed,
// the hint appears under the first on hover, its menu opens, and the group follows a drag of
// the first window into the store.
TEST_F(VeskelOnDesktop, TheForecastPluginShowsItsTownsAndFollowsTheMouse) {
    XServer& desktop = Desktop();
    const std::string feed = ReadFile(SAMPLE_FEED_EN);
    ASSERT_FALSE(feed.empty());
    FeedServer server;
    server.Serve(FeedAnswer::Ok(feed));
    std::filesystem::create_directories(folder_.File("config"));
    std::filesystem::create_directories(folder_.File("cache"));
    std::ofstream(folder_.File("config/libnimbora-en.ini"))
        << "[Nimbora]\ntounid=27612\ntounid2=1234\nX=60\nY=40\nX2=300\nY2=40\n"
        << "BackPic=" NIMBORA_SKIN_DIR "/back.png\nHintBAck=" NIMBORA_SKIN_DIR "/hint.png\n"
        << "IconFolder=" NIMBORA_SKIN_DIR "\nProxyAdress=" << server.Address() << "\n";
    Veskel veskel(folder_.File("config"), desktop.DisplayName(), 0, NIMBORA_PLUGIN_EN,
                  {"temp=" + folder_.File("cache")});

    // Each slot makes its window, then its hint window: the towns are windows 1 and 3.
    const unsigned long first = ShownWindow(desktop, 1);
    const unsigned long second = ShownWindow(desktop, 3);
    ASSERT_NE(first, 0u) << veskel.Errors();
    ASSERT_NE(second, 0u) << veskel.Errors();
    EXPECT_TRUE(server.WaitForRequests(2, std::chrono::seconds(10)));
    const std::optional<XRect> place = desktop.Geometry(first);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->X, 60);
    EXPECT_EQ(place->Y, 40);
    // The town's name and the day's icon on the panel: light pixels over the dark skin.
    const std::string shot = folder_.File("forecast.png");
    std::string error;
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            if (!desktop.Screenshot(shot, error)) {
                return false;
            }
            const Screenshot screen(shot);
            int light = 0;
            for (int y = place->Y; y < place->Y + place->Height; ++y) {
                for (int x = place->X; x < place->X + place->Width; ++x) {
                    const ScreenPixel p = screen.At(x, y);
                    light += p.R > 200 && p.G > 200;
                }
            }
            return light > 100;
        },
        std::chrono::seconds(10)))
        << error;

    // Hover shows the hint under the first window; leaving hides it.
    const int cx = place->X + place->Width / 2;
    const int cy = place->Y + place->Height / 2;
    desktop.Run({"xdotool", "mousemove", "--sync", std::to_string(cx), std::to_string(cy),
                 "mousemove", "--sync", std::to_string(cx + 2), std::to_string(cy + 1)});
    const unsigned long hint = ShownWindow(desktop, 2, std::chrono::seconds(10));
    ASSERT_NE(hint, 0u);
    const std::optional<XRect> under = desktop.Geometry(hint);
    ASSERT_TRUE(under);
    EXPECT_EQ(under->X, place->X);
    EXPECT_EQ(under->Y, place->Y + place->Height);
    desktop.Run({"xdotool", "mousemove", "--sync", "900", "700"});
    ASSERT_TRUE(
        XServer::WaitFor([&] { return !desktop.Viewable(hint); }, std::chrono::seconds(10)));

    // Dragging the first window by (+20, +10) moves the second along; both land in the store.
    desktop.Run({"xdotool",
                 "mousemove",
                 "--sync",
                 std::to_string(cx),
                 std::to_string(cy),
                 "mousedown",
                 "1",
                 "mousemove",
                 "--sync",
                 std::to_string(cx + 5),
                 std::to_string(cy + 3),
                 "mousemove",
                 "--sync",
                 std::to_string(cx + 15),
                 std::to_string(cy + 8),
                 "mousemove",
                 "--sync",
                 std::to_string(cx + 20),
                 std::to_string(cy + 10),
                 "mouseup",
                 "1"});
    const std::string store = folder_.File("config/libnimbora-en.ini");
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            const std::string text = ReadFile(store);
            return text.find("X=80\n") != std::string::npos &&
                   text.find("Y=50\n") != std::string::npos &&
                   text.find("X2=320\n") != std::string::npos &&
                   text.find("Y2=50\n") != std::string::npos;
        },
        std::chrono::seconds(10)))
        << ReadFile(store);
    // The store is written when the move has been asked of the X server, which may not
    // have done it yet.
    std::optional<XRect> moved;
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            moved = desktop.Geometry(second);
            return moved && moved->X == 320 && moved->Y == 50;
        },
        std::chrono::seconds(10)))
        << (moved ? std::to_string(moved->X) + "," + std::to_string(moved->Y) : "no window");
    // The menu opens at a right click and closes on Escape.
    desktop.Run(
        {"xdotool", "mousemove", "--sync", std::to_string(cx), std::to_string(cy), "click", "3"});
    ASSERT_TRUE(XServer::WaitFor([&] { return !desktop.Popups().empty(); }, kFirstPopupWait));
    desktop.Run({"xdotool", "key", "Escape"});
    ASSERT_TRUE(
        XServer::WaitFor([&] { return desktop.Popups().empty(); }, std::chrono::seconds(10)));

    // A hand moving fast, with the hint shown: pressed 20 px above the lower edge, the first
    // motion (30 right, 20 down) lands on the hint below, the next ones go far, and the
    // release comes at once. The window follows from the first motion, its grab point kept.
    const std::optional<XRect> before = desktop.Geometry(first);
    ASSERT_TRUE(before);
    const int px = before->X + 30;
    const int py = before->Y + before->Height - 20;
    desktop.Run({"xdotool", "mousemove", "--sync", std::to_string(px), std::to_string(py),
                 "mousemove", "--sync", std::to_string(px + 1), std::to_string(py)});
    ASSERT_NE(ShownWindow(desktop, 2, std::chrono::seconds(10)), 0u);
    desktop.Run({"xdotool", "mousedown", "1", "mousemove_relative", "--", "30", "20"});
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            const std::optional<XRect> g = desktop.Geometry(first);
            return g && g->X == before->X + 30 && g->Y == before->Y + 20;
        },
        std::chrono::seconds(10)))
        << "the first motion moves the window";
    desktop.Run({"xdotool", "mousemove_relative", "--", "200", "150", "mousemove_relative", "--",
                 "300", "-100", "mouseup", "1"});
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            const std::optional<XRect> g = desktop.Geometry(first);
            return g && g->X == before->X + 530 && g->Y == before->Y + 70;
        },
        std::chrono::seconds(10)));

    if (const char* keep = std::getenv("NIMBORA_DESKTOP_SHOTS")) {
        desktop.Screenshot(std::string(keep) + "/forecast.png", error);
    }

    veskel.Terminate();
    EXPECT_EQ(veskel.Wait(std::chrono::seconds(15)), 0) << veskel.Errors();
}

// Windows the store holds no place for stand below a panel that reserves the top of the
// screen, wholly on it and apart: at the first start, and for a town added afterwards, while
// the first window keeps the place it was given.
TEST_F(VeskelOnDesktop, NewWindowsStandOnTheFreeDesktopApart) {
    XServer& desktop = Desktop();
    constexpr int kPanel = 32;
    XPanel panel;
    std::string error;
    ASSERT_TRUE(panel.Show(desktop.DisplayName(), 1280, kPanel, error)) << error;
    const std::string feed = ReadFile(SAMPLE_FEED_EN);
    FeedServer server;
    server.Serve(FeedAnswer::Ok(feed));
    std::filesystem::create_directories(folder_.File("config"));
    std::filesystem::create_directories(folder_.File("cache"));
    const std::string store = folder_.File("config/libnimbora-en.ini");
    std::ofstream(store) << "[Nimbora]\ntounid=27612\nProxyAdress=" << server.Address() << "\n";
    const std::vector<std::string> env{"temp=" + folder_.File("cache")};
    const auto onScreen = [&](const XRect& r) {
        return r.X >= 0 && r.Y >= kPanel && r.X + r.Width <= 1280 && r.Y + r.Height <= 800;
    };

    std::optional<XRect> first;
    {
        Veskel veskel(folder_.File("config"), desktop.DisplayName(), 0, NIMBORA_PLUGIN_EN, env);
        const unsigned long window = ShownWindow(desktop, 1);
        ASSERT_NE(window, 0u) << veskel.Errors();
        first = desktop.Geometry(window);
        ASSERT_TRUE(first);
        EXPECT_TRUE(onScreen(*first)) << first->X << "," << first->Y;
        veskel.Terminate();
        EXPECT_EQ(veskel.Wait(std::chrono::seconds(15)), 0) << veskel.Errors();
    }
    // The place is the store's now, so the next start and the dialog know it.
    const std::string held = ReadFile(store);
    EXPECT_NE(held.find("X=" + std::to_string(first->X) + "\n"), std::string::npos) << held;
    EXPECT_NE(held.find("Y=" + std::to_string(first->Y) + "\n"), std::string::npos) << held;

    Process config(
        {VESKEL_PROGRAM,
         {"config", "--config-dir", folder_.File("config"), NIMBORA_PLUGIN_EN, "tounid2=1234"}});
    ASSERT_TRUE(config.Wait(std::chrono::seconds(15)));
    ASSERT_EQ(config.Status(), 0) << config.Err();

    Veskel veskel(folder_.File("config"), desktop.DisplayName(), 0, NIMBORA_PLUGIN_EN, env);
    // Each slot makes its window, then its hint window: the towns are windows 1 and 3.
    const unsigned long one = ShownWindow(desktop, 1);
    const unsigned long two = ShownWindow(desktop, 3);
    ASSERT_NE(one, 0u) << veskel.Errors();
    ASSERT_NE(two, 0u) << veskel.Errors();
    const std::optional<XRect> kept = desktop.Geometry(one);
    const std::optional<XRect> added = desktop.Geometry(two);
    ASSERT_TRUE(kept && added);
    EXPECT_EQ(kept->X, first->X);
    EXPECT_EQ(kept->Y, first->Y);
    EXPECT_TRUE(onScreen(*added)) << added->X << "," << added->Y;
    const bool apart = added->X >= kept->X + kept->Width || kept->X >= added->X + added->Width ||
                       added->Y >= kept->Y + kept->Height || kept->Y >= added->Y + added->Height;
    EXPECT_TRUE(apart) << added->X << "," << added->Y;
    // What a person sees: the panel's grey along the top, both windows' dark skin below it.
    const std::string shot = folder_.File("placed.png");
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            if (!desktop.Screenshot(shot, error)) {
                return false;
            }
            const Screenshot screen(shot);
            const ScreenPixel bar = screen.At(640, kPanel / 2);
            const auto dark = [&](const XRect& r) {
                const ScreenPixel p = screen.At(r.X + r.Width / 2, r.Y + r.Height - 4);
                return !IsBackground(p) && p.G < 120;
            };
            return bar.R == 0x80 && bar.G == 0x80 && dark(*kept) && dark(*added);
        },
        std::chrono::seconds(10)))
        << error;
    if (const char* keep = std::getenv("NIMBORA_DESKTOP_SHOTS")) {
        std::filesystem::copy_file(shot, std::string(keep) + "/placed.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    veskel.Terminate();
    EXPECT_EQ(veskel.Wait(std::chrono::seconds(15)), 0) << veskel.Errors();
}

// On a screen scaled by two, the plug-in's pixels and positions are logical ones.
// The desktop's scale, given by GDK_SCALE or by the resolution in the X resources (Xft.dpi),
// doubles every window's place and size.
TEST_F(VeskelOnDesktop, AScaledScreenDoublesPlaceAndSize) {
    XServer& desktop = Desktop();
    const struct {
        int Scale;             // GDK_SCALE, 0 for none
        const char* Resources; // merged into the X resources, or null
        const char* What;
    } cases[] = {{2, nullptr, "GDK_SCALE=2"}, {0, "Xft.dpi: 192", "Xft.dpi 192"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.Resources) {
            ASSERT_EQ(
                desktop.Run({"sh", "-c", std::string("echo '") + c.Resources + "' | xrdb -merge"})
                    .Status,
                0);
        }
        Veskel veskel(folder_.File("config"), desktop.DisplayName(), c.Scale);
        const unsigned long main = ShownWindow(desktop, 1);
        ASSERT_NE(main, 0u) << veskel.Errors();
        const std::optional<XRect> place = desktop.Geometry(main);
        ASSERT_TRUE(place);
        EXPECT_EQ(place->X, 200);
        EXPECT_EQ(place->Y, 100);
        EXPECT_EQ(place->Width, 320);
        EXPECT_EQ(place->Height, 180);
        if (const char* keep = std::getenv("NIMBORA_DESKTOP_SHOTS")) {
            std::string ignored;
            desktop.Screenshot(std::string(keep) + "/scaled.png", ignored);
        }
        veskel.Terminate();
        EXPECT_EQ(veskel.Wait(std::chrono::seconds(15)), 0) << veskel.Errors();
        EXPECT_TRUE(XServer::WaitFor([&] { return desktop.FindByTitle("veskel window 1") == 0; },
                                     std::chrono::seconds(5)));
        if (c.Resources) {
            desktop.Run({"xrdb", "-remove"});
        }
    }
}

// On a screen scaled by two the skin's pictures drawn for it are used: the condition icon's
// edge is smooth, where the plain picture enlarged would show only blocks of 2 × 2 pixels of
// one colour. A copy of the skin without those pictures shows the difference.
TEST_F(VeskelOnDesktop, AScaledScreenShowsTheSkinsSharpPictures) {
    XServer& desktop = Desktop();
    FeedServer server;
    server.Serve(FeedAnswer::Ok(ReadFile(SAMPLE_FEED_EN)));
    const std::string plainSkin = folder_.File("plain-skin");
    std::filesystem::create_directories(plainSkin);
    for (const auto& file : std::filesystem::directory_iterator(NIMBORA_SKIN_DIR)) {
        if (file.path().filename().string().find("@2x") == std::string::npos) {
            std::filesystem::copy_file(file.path(),
                                       plainSkin + "/" + file.path().filename().string());
        }
    }
    struct Case {
        const char* What;
        std::string Skin;
        bool Sharp;
    } const cases[] = {{"the default skin", NIMBORA_SKIN_DIR, true},
                       {"a skin without pictures for the scale", plainSkin, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TempFolder run;
        std::filesystem::create_directories(run.File("config"));
        std::filesystem::create_directories(run.File("cache"));
        std::ofstream(run.File("config/libnimbora-en.ini"))
            << "[Nimbora]\ntounid=27612\nX=100\nY=100\nPicXY=6,28\nBackPic=" << c.Skin
            << "/back.png\nIconFolder=" << c.Skin << "\nProxyAdress=" << server.Address() << "\n";
        Veskel veskel(run.File("config"), desktop.DisplayName(), 2, NIMBORA_PLUGIN_EN,
                      {"temp=" + run.File("cache")});
        const unsigned long main = ShownWindow(desktop, 1);
        ASSERT_NE(main, 0u) << veskel.Errors();
        const std::optional<XRect> place = desktop.Geometry(main);
        ASSERT_TRUE(place);
        ASSERT_EQ(place->X, 200);
        ASSERT_EQ(place->Width, 360);
        // The icon's square on the screen, 96 × 96 device pixels from (6, 28) in the window.
        const int left = place->X + 2 * 6;
        const int top = place->Y + 2 * 28;
        const std::string shot = run.File("scaled-icon.png");
        int blended = 0;
        int light = 0;
        std::string error;
        XServer::WaitFor(
            [&] {
                if (!desktop.Screenshot(shot, error)) {
                    return false;
                }
                const Screenshot screen(shot);
                blended = 0;
                light = 0;
                for (int y = top; y < top + 96; y += 2) {
                    for (int x = left; x < left + 96; x += 2) {
                        const ScreenPixel p[] = {screen.At(x, y), screen.At(x + 1, y),
                                                 screen.At(x, y + 1), screen.At(x + 1, y + 1)};
                        light += p[0].R > 200 && p[0].G > 200;
                        for (const ScreenPixel& q : p) {
                            if (q.R != p[0].R || q.G != p[0].G || q.B != p[0].B) {
                                ++blended;
                                break;
                            }
                        }
                    }
                }
                // The icon is drawn (its light clouds), and for the sharp skin its edges.
                return light > 50 && (!c.Sharp || blended > 100);
            },
            std::chrono::seconds(10));
        EXPECT_GT(light, 50) << "no icon on the screen";
        if (c.Sharp) {
            EXPECT_GT(blended, 100) << "the icon is enlarged pixel by pixel";
        } else {
            EXPECT_EQ(blended, 0);
        }
        if (const char* keep = std::getenv("NIMBORA_DESKTOP_SHOTS")) {
            std::filesystem::copy_file(
                shot, std::string(keep) + (c.Sharp ? "/scaled-sharp.png" : "/scaled-plain.png"),
                std::filesystem::copy_options::overwrite_existing);
        }
        veskel.Terminate();
        EXPECT_EQ(veskel.Wait(std::chrono::seconds(15)), 0) << veskel.Errors();
    }
}

TEST_F(VeskelOnDesktop, WithoutADisplayItRunsOffscreenAndSaysSo) {
    Veskel veskel(folder_.File("config"), "");
    ASSERT_TRUE(
        XServer::WaitFor([&] { return veskel.Errors().find("runs; SIGINT") != std::string::npos; },
                         std::chrono::seconds(15)))
        << veskel.Errors();
    EXPECT_NE(veskel.Errors().find("no display (DISPLAY is not set); running offscreen"),
              std::string::npos)
        << veskel.Errors();
    veskel.Terminate();
    EXPECT_EQ(veskel.Wait(std::chrono::seconds(15)), 0);
}

TEST_F(VeskelOnDesktop, WhenTheDisplayGoesAwayItEndsWithAMessage) {
    XServer other;
    std::string error;
    ASSERT_TRUE(other.Start(error)) << error;
    Veskel veskel(folder_.File("config"), other.DisplayName());
    ASSERT_NE(ShownWindow(other, 1), 0u) << veskel.Errors();
    other.Stop();
    EXPECT_EQ(veskel.Wait(std::chrono::seconds(15)), 1);
    EXPECT_NE(veskel.Errors().find("went away"), std::string::npos) << veskel.Errors();
    // The first server is this binary's: give DISPLAY back to it.
    setenv("DISPLAY", Desktop().DisplayName().c_str(), 1);
}

} // namespace
} // namespace nimbora::test
