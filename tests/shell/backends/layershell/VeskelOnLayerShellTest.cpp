// The veskel program on a Wayland desktop, as a user runs it: the forecast plug-in fed from
// the loopback server shows its towns on the layer shell, its hint under the first window on
// hover, and a fast drag moves the group into the store; a compositor that ends ends the run
// with a message; a display that refuses us leaves the run to X11 or offscreen, said.

#include "tests/shell/backends/layershell/LayerTest.h"
#include "tests/support/FeedServer.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"

#include <cairo.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtk-layer-shell.h>
#include <gtk/gtk.h>

namespace nimbora::test {
namespace {

class VeskelOnLayerShell : public ::testing::Test {
protected:
    // Skips instead of failing where no compositor runs, so the tests stay usable on machines
    // without one. The skip returns early, so the pointer is set up only on a running desktop.
    void SetUp() override {
        if (!Sway().Running()) {
            GTEST_SKIP() << "no Wayland desktop: " << WhySwayIsMissing();
        }
        MatchPointerToOutputs();
    }
    // Every run gets its config folder from the caller, so nothing is read from or written to a
    // person's own settings. The last list names DISPLAY and GDK_SCALE, and the refusal test
    // relies on no X display being reachable, as it expects the run to end offscreen.
    static ProcessLaunch LaunchOf(const std::string& configDir, const char* plugin,
                                  std::vector<std::string> env = {}) {
        return ProcessLaunch{VESKEL_PROGRAM,
                             {"run", "--config-dir", configDir, plugin},
                             std::move(env),
                             {"DISPLAY", "GDK_SCALE"}};
    }
    // Waits until the screen satisfies `test`.
    bool WaitForScreen(const std::function<bool(const Shot&)>& test) {
        // Each try takes a fresh screenshot over the same file, and a shot that failed counts as
        // "not yet". A condition is therefore judged on a whole new picture until it holds or 15
        // seconds pass.
        return XServer::WaitFor(
            [&] {
                const Shot shot(Sway(), folder_.File("screen.png"));
                return shot.Ok() && test(shot);
            },
            std::chrono::seconds(15));
    }
    TempFolder folder_;
};

// Light pixels (text, icons) in the rectangle.
int LightPixels(const Shot& shot, int x, int y, int width, int height) {
    int light = 0;
    for (int py = y; py < y + height; ++py) {
        for (int px = x; px < x + width; ++px) {
            const Pixel p = shot.At(px, py);
            // The comparison adds 0 or 1. Red and green must both exceed 200, so a green wallpaper
            // with little red counts nothing.
            light += p.R > 200 && p.G > 200;
        }
    }
    return light;
}

TEST_F(VeskelOnLayerShell, TheForecastPluginShowsItsTownsAndItsHintAndFollowsAFastDrag) {
    // The skin's size is read from the picture itself, so the expected places below follow the
    // skin when it changes.
    cairo_surface_t* back = cairo_image_surface_create_from_png(NIMBORA_SKIN_DIR "/back.png");
    const int width = cairo_image_surface_get_width(back);
    const int height = cairo_image_surface_get_height(back);
    cairo_surface_destroy(back);
    // The drag below presses 20 px above the lower edge. With more than 40 px of height that point
    // lies inside the window, over 20 px from its top.
    ASSERT_GT(height, 40);
    FeedServer server;
    server.Serve(FeedAnswer::Ok(ReadFile(SAMPLE_FEED_EN)));
    std::filesystem::create_directories(folder_.File("config"));
    std::filesystem::create_directories(folder_.File("cache"));
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the program starts and reads it. The places 60,40 and 400,40 are the ones
    // the screen checks and the drag start from.
    std::ofstream(folder_.File("config/libnimbora-en.ini"))
        << "[Nimbora]\ntounid=27612\ntounid2=1234\nX=60\nY=40\nX2=400\nY2=40\n"
        << "BackPic=" NIMBORA_SKIN_DIR "/back.png\nHintBAck=" NIMBORA_SKIN_DIR "/hint.png\n"
        << "IconFolder=" NIMBORA_SKIN_DIR "\nProxyAdress=" << server.Address() << "\n";
    Process veskel(
        LaunchOf(folder_.File("config"), NIMBORA_PLUGIN_EN, {"temp=" + folder_.File("cache")}));
    ASSERT_TRUE(veskel.WaitForOutput(Stream::Err, "windows on Wayland (layer shell)",
                                     std::chrono::seconds(15)))
        << veskel.Err();
    EXPECT_TRUE(server.WaitForRequests(2, std::chrono::seconds(10)));
    // Both towns' names and icons, each in its own window's place.
    EXPECT_TRUE(WaitForScreen([&](const Shot& shot) {
        // Beyond the light text, the pixel just outside the upper left corner and one just past
        // the right edge must still be wallpaper, which pins the first window to its stored place
        // and width.
        return LightPixels(shot, 60, 40, width, height) > 100 &&
               LightPixels(shot, 400, 40, width, height) > 100 && IsBackground(shot.At(59, 39)) &&
               IsBackground(shot.At(60 + width + 1, 40));
    })) << veskel.Err();

    // Hover shows the hint under the first window; leaving hides it.
    const int cx = 60 + width / 2;
    const int cy = 40 + height / 2;
    const int below = 40 + height + 8;
    Pointer().MoveTo(cx, cy);
    // A second, small move gives the window a motion while the pointer is already inside it, not
    // just the entry.
    Pointer().MoveTo(cx + 2, cy + 1);
    EXPECT_TRUE(WaitForScreen([&](const Shot& shot) { return !IsBackground(shot.At(70, below)); }))
        << "no hint under the window";
    // Screenshots are kept only when this variable names a folder. Their outcome is ignored, so
    // they cannot change the test's result.
    if (const char* keep = std::getenv("NIMBORA_DESKTOP_SHOTS")) {
        std::string ignored;
        Sway().Screenshot(std::string(keep) + "/layer-forecast-hint.png", ignored);
    }
    Pointer().MoveTo(900, 700);
    EXPECT_TRUE(WaitForScreen([&](const Shot& shot) { return IsBackground(shot.At(70, below)); }));

    // A hand moving fast: pressed 20 px above the lower edge, the first motion (30 right, 20
    // down) leaves the window, then far, then the release at once. Both windows move by the
    // pointer's way, and the store keeps the places.
    const int px = 60 + 30;
    // Rows 40 to 40 + height - 1 belong to the window, so the first motion, 20 px down, lands on
    // the first row beneath it. The drag has to go on although the pointer has left the window.
    const int py = 40 + height - 20;
    Pointer().MoveTo(px, py);
    Pointer().Press();
    Pointer().MoveTo(px + 30, py + 20);
    Pointer().MoveTo(px + 230, py + 170);
    Pointer().MoveTo(px + 250, py + 200);
    Pointer().Release();
    const std::string store = folder_.File("config/libnimbora-en.ini");
    // The pointer travels 250 right and 200 down in all: X goes from 60 to 310, X2 from 400 to
    // 650, and both Y from 40 to 240. The newline in each pattern keeps a longer number such as
    // 3100 from matching.
    EXPECT_TRUE(XServer::WaitFor(
        [&] {
            const std::string text = ReadFile(store);
            return text.find("X=310\n") != std::string::npos &&
                   text.find("Y=240\n") != std::string::npos &&
                   text.find("X2=650\n") != std::string::npos &&
                   text.find("Y2=240\n") != std::string::npos;
        },
        std::chrono::seconds(10)))
        << ReadFile(store);
    // The point 70,50 lay inside the first window's old place, so wallpaper there shows that the
    // window moved and left no copy behind.
    EXPECT_TRUE(WaitForScreen([&](const Shot& shot) {
        return LightPixels(shot, 310, 240, width, height) > 100 &&
               LightPixels(shot, 650, 240, width, height) > 100 && IsBackground(shot.At(70, 50));
    }));
    if (const char* keep = std::getenv("NIMBORA_DESKTOP_SHOTS")) {
        std::string ignored;
        Sway().Screenshot(std::string(keep) + "/layer-forecast.png", ignored);
    }
    veskel.Signal(SIGTERM);
    ASSERT_TRUE(veskel.Wait(std::chrono::seconds(15)));
    EXPECT_EQ(veskel.Status(), 0) << veskel.Err();
}

// A panel as a Wayland desktop's own: a grey bar on the top layer across the top edge that
// takes its height as an exclusive zone. It goes with the object.
class LayerPanel {
public:
    explicit LayerPanel(int height) {
        gtk_init_check(nullptr, nullptr);
        widget_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GtkWindow* window = GTK_WINDOW(widget_);
        // The window has to become a layer surface before it is realized, so this call comes ahead
        // of the settings and of showing it.
        gtk_layer_init_for_window(window);
        gtk_layer_set_layer(window, GTK_LAYER_SHELL_LAYER_TOP);
        gtk_layer_set_namespace(window, "panel");
        // Anchoring to both the left and the right edge stretches the bar over the output's width,
        // so the requested width of 1 is only a minimum.
        for (const GtkLayerShellEdge edge :
             {GTK_LAYER_SHELL_EDGE_LEFT, GTK_LAYER_SHELL_EDGE_RIGHT, GTK_LAYER_SHELL_EDGE_TOP}) {
            gtk_layer_set_anchor(window, edge, TRUE);
        }
        gtk_layer_set_exclusive_zone(window, height);
        gtk_widget_set_size_request(widget_, 1, height);
        gtk_widget_set_app_paintable(widget_, TRUE);
        // Returning TRUE ends the handling of the draw signal, so the theme paints nothing over
        // the grey. A level of 0.5 comes out as about 128 in each channel, the value the test
        // looks for.
        g_signal_connect(widget_, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) {
                             cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
                             cairo_paint(cr);
                             return TRUE;
                         }),
                         nullptr);
        gtk_widget_show(widget_);
    }
    // The loop is turned once more after the destruction, so that pending work for the closed
    // window is done before the next test uses the desktop.
    ~LayerPanel() {
        gtk_widget_destroy(widget_);
        Pump();
    }
    LayerPanel(const LayerPanel&) = delete;
    LayerPanel& operator=(const LayerPanel&) = delete;
    // Runs pending work without blocking and stops when there is none. The limit of 10000 keeps a
    // source that is always ready from holding the test forever.
    static void Pump() {
        for (int i = 0; i < 10000 && g_main_context_iteration(nullptr, FALSE); ++i) {
        }
    }

private:
    GtkWidget* widget_ = nullptr;
};

// Windows the store holds no place for stand below the panel, apart: at the first start and
// for a town added afterwards, while the first keeps its place.
TEST_F(VeskelOnLayerShell, NewWindowsStandOnTheOutputsUsableAreaApart) {
    constexpr int kPanel = 32;
    LayerPanel panel(kPanel);
    // The panel must be on screen before the program starts, or its zone might not yet count in
    // the placement. It lives in this process, so Pump has to run between the tries for it to be
    // drawn at all.
    ASSERT_TRUE(XServer::WaitFor(
        [&] {
            const Shot shot(Sway(), folder_.File("screen.png"));
            return Near(shot.At(640, kPanel / 2), {128, 128, 128}, 2);
        },
        std::chrono::seconds(10), &LayerPanel::Pump));
    cairo_surface_t* back = cairo_image_surface_create_from_png(NIMBORA_SKIN_DIR "/back.png");
    const int width = cairo_image_surface_get_width(back);
    const int height = cairo_image_surface_get_height(back);
    cairo_surface_destroy(back);
    FeedServer server;
    server.Serve(FeedAnswer::Ok(ReadFile(SAMPLE_FEED_EN)));
    std::filesystem::create_directories(folder_.File("config"));
    std::filesystem::create_directories(folder_.File("cache"));
    const std::string store = folder_.File("config/libnimbora-en.ini");
    // One town and no X or Y: the program has to choose the place itself and write it to the
    // store.
    std::ofstream(store) << "[Nimbora]\ntounid=27612\nProxyAdress=" << server.Address() << "\n";
    const std::vector<std::string> env{"temp=" + folder_.File("cache")};
    // A window's skin is dark, the wallpaper green, the panel grey.
    const auto shownAt = [&](const Shot& shot, int x, int y) {
        // The sample lies in the middle, 4 px above the lower edge. Green below 120 rules out the
        // panel's 128, and wallpaper 2 px left of the window confirms its left edge.
        const Pixel p = shot.At(x + width / 2, y + height - 4);
        return !IsBackground(p) && p.G < 120 && IsBackground(shot.At(x - 2, y + height / 2));
    };
    const auto placeOf = [&](const std::string& suffix) {
        const std::string text = ReadFile(store);
        const auto number = [&](const std::string& key) {
            // The leading newline keeps a key from matching the tail of a longer one. For "X2" the
            // number starts 4 characters after the match: newline, two letters of key, equals
            // sign. A missing key gives -1, which fails the range checks below.
            const std::size_t at = text.find("\n" + key + "=");
            return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + key.size() + 2);
        };
        return std::pair{number("X" + suffix), number("Y" + suffix)};
    };

    {
        Process veskel(LaunchOf(folder_.File("config"), NIMBORA_PLUGIN_EN, env));
        ASSERT_TRUE(veskel.WaitForOutput(Stream::Err, "runs; SIGINT", std::chrono::seconds(15)))
            << veskel.Err();
        const auto [x, y] = placeOf("");
        EXPECT_GE(y, kPanel) << ReadFile(store);
        EXPECT_GE(x, 0) << ReadFile(store);
        EXPECT_TRUE(WaitForScreen([&](const Shot& shot) { return shownAt(shot, x, y); }))
            << veskel.Err();
        veskel.Signal(SIGTERM);
        ASSERT_TRUE(veskel.Wait(std::chrono::seconds(15)));
    }
    const auto first = placeOf("");
    // The second town is added between two runs, through the program's own config command, so the
    // next start finds one town with a place and one without.
    Process config(
        {VESKEL_PROGRAM,
         {"config", "--config-dir", folder_.File("config"), NIMBORA_PLUGIN_EN, "tounid2=1234"}});
    ASSERT_TRUE(config.Wait(std::chrono::seconds(15)));
    ASSERT_EQ(config.Status(), 0) << config.Err();

    Process veskel(LaunchOf(folder_.File("config"), NIMBORA_PLUGIN_EN, env));
    ASSERT_TRUE(veskel.WaitForOutput(Stream::Err, "runs; SIGINT", std::chrono::seconds(15)))
        << veskel.Err();
    EXPECT_EQ(placeOf(""), first);
    const auto [x2, y2] = placeOf("2");
    EXPECT_GE(y2, kPanel);
    EXPECT_LE(x2 + width, 1280);
    EXPECT_LE(y2 + height, 800);
    // Being a full width to the right or a full height below is enough for the two windows not to
    // overlap. A place left of or above the first one is not accepted.
    EXPECT_TRUE(x2 >= first.first + width || y2 >= first.second + height)
        << x2 << "," << y2 << " beside " << first.first << "," << first.second;
    EXPECT_TRUE(WaitForScreen([&](const Shot& shot) {
        return shownAt(shot, first.first, first.second) && shownAt(shot, x2, y2) &&
               Near(shot.At(640, kPanel / 2), {128, 128, 128}, 2);
    })) << veskel.Err();
    if (const char* keep = std::getenv("NIMBORA_DESKTOP_SHOTS")) {
        std::string ignored;
        Sway().Screenshot(std::string(keep) + "/layer-placed.png", ignored);
    }
    veskel.Signal(SIGTERM);
    ASSERT_TRUE(veskel.Wait(std::chrono::seconds(15)));
    EXPECT_EQ(veskel.Status(), 0) << veskel.Err();
}

TEST_F(VeskelOnLayerShell, WhenTheCompositorEndsTheRunEndsWithAMessage) {
    // A compositor of this test's own, because it is stopped halfway and the shared one must
    // outlive the test.
    SwayServer other;
    std::string error;
    ASSERT_TRUE(other.Start(error, 800, 600, "#00a000", false)) << error;
    std::vector<std::string> env = other.Environment();
    Process veskel(LaunchOf(folder_.File("config"), TEST_PLUGIN, env));
    ASSERT_TRUE(veskel.WaitForOutput(Stream::Err, "runs; SIGINT", std::chrono::seconds(15)))
        << veskel.Err();
    EXPECT_NE(veskel.Err().find("windows on Wayland (layer shell)"), std::string::npos)
        << veskel.Err();
    other.Stop();
    // No signal is sent here: the program has to notice the lost display and end by itself, with
    // status 1 rather than the 0 of a requested end.
    ASSERT_TRUE(veskel.Wait(std::chrono::seconds(15))) << "still running";
    EXPECT_EQ(veskel.Status(), 1);
    // "WAYLAND_DISPLAY=" is 16 characters long, so the rest of the entry is the display's name.
    // This needs that variable to be the second entry of Environment().
    EXPECT_NE(veskel.Err().find("the Wayland display " + env[1].substr(16) + " went away"),
              std::string::npos)
        << veskel.Err();
}

TEST_F(VeskelOnLayerShell, ADisplayThatRefusesUsLeavesTheRunToTheNextWayAndSaysWhy) {
    // The name belongs to no running compositor, so connecting fails at once. The run must still
    // start, give the reason, and end with status 0 on SIGTERM.
    Process veskel(LaunchOf(folder_.File("config"), TEST_PLUGIN, {"WAYLAND_DISPLAY=nowhere-7"}));
    ASSERT_TRUE(veskel.WaitForOutput(Stream::Err, "runs; SIGINT", std::chrono::seconds(15)))
        << veskel.Err();
    EXPECT_NE(veskel.Err().find("cannot connect to the Wayland display nowhere-7"),
              std::string::npos)
        << veskel.Err();
    EXPECT_NE(veskel.Err().find("running offscreen"), std::string::npos) << veskel.Err();
    veskel.Signal(SIGTERM);
    ASSERT_TRUE(veskel.Wait(std::chrono::seconds(15)));
    EXPECT_EQ(veskel.Status(), 0) << veskel.Err();
}

} // namespace
} // namespace nimbora::test
