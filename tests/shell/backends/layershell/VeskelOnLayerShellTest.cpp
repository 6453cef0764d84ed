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

namespace nimbora::test {
namespace {

class VeskelOnLayerShell : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Sway().Running()) {
            GTEST_SKIP() << "no Wayland desktop: " << WhySwayIsMissing();
        }
        MatchPointerToOutputs();
    }
    static ProcessLaunch LaunchOf(const std::string& configDir, const char* plugin,
                                  std::vector<std::string> env = {}) {
        return ProcessLaunch{VESKEL_PROGRAM,
                             {"run", "--config-dir", configDir, plugin},
                             std::move(env),
                             {"DISPLAY", "GDK_SCALE"}};
    }
    // Waits until the screen satisfies `test`.
    bool WaitForScreen(const std::function<bool(const Shot&)>& test) {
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
            light += p.r > 200 && p.g > 200;
        }
    }
    return light;
}

TEST_F(VeskelOnLayerShell, TheForecastPluginShowsItsTownsAndItsHintAndFollowsAFastDrag) {
    cairo_surface_t* back = cairo_image_surface_create_from_png(NIMBORA_SKIN_DIR "/back.png");
    const int width = cairo_image_surface_get_width(back);
    const int height = cairo_image_surface_get_height(back);
    cairo_surface_destroy(back);
    ASSERT_GT(height, 40);
    FeedServer server;
    server.Serve(FeedAnswer::Ok(ReadFile(SAMPLE_FEED_EN)));
    std::filesystem::create_directories(folder_.File("config"));
    std::filesystem::create_directories(folder_.File("cache"));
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
        return LightPixels(shot, 60, 40, width, height) > 100 &&
               LightPixels(shot, 400, 40, width, height) > 100 && IsBackground(shot.At(59, 39)) &&
               IsBackground(shot.At(60 + width + 1, 40));
    })) << veskel.Err();

    // Hover shows the hint under the first window; leaving hides it.
    const int cx = 60 + width / 2;
    const int cy = 40 + height / 2;
    const int below = 40 + height + 8;
    Pointer().MoveTo(cx, cy);
    Pointer().MoveTo(cx + 2, cy + 1);
    EXPECT_TRUE(WaitForScreen([&](const Shot& shot) { return !IsBackground(shot.At(70, below)); }))
        << "no hint under the window";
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
    const int py = 40 + height - 20;
    Pointer().MoveTo(px, py);
    Pointer().Press();
    Pointer().MoveTo(px + 30, py + 20);
    Pointer().MoveTo(px + 230, py + 170);
    Pointer().MoveTo(px + 250, py + 200);
    Pointer().Release();
    const std::string store = folder_.File("config/libnimbora-en.ini");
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

TEST_F(VeskelOnLayerShell, WhenTheCompositorEndsTheRunEndsWithAMessage) {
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
    ASSERT_TRUE(veskel.Wait(std::chrono::seconds(15))) << "still running";
    EXPECT_EQ(veskel.Status(), 1);
    EXPECT_NE(veskel.Err().find("the Wayland display " + env[1].substr(16) + " went away"),
              std::string::npos)
        << veskel.Err();
}

TEST_F(VeskelOnLayerShell, ADisplayThatRefusesUsLeavesTheRunToTheNextWayAndSaysWhy) {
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
