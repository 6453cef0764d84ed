/*
 * Runs each layer-shell test against the shared compositor and pointer: SetUp starts a window
 * system on a fresh backend, the helpers make windows and poll, and TearDown takes it down again.
 * Waiting pumps the loop between checks, so conditions can depend on events still under way.
 * Pixels come from compositor screenshots, not from the program's own drawing.
 */
#include "tests/shell/backends/layershell/LayerTest.h"

#include "tests/support/Succeeded.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <gtk/gtk.h>

namespace nimbora::test {

using namespace nimbora::shell;

void MatchPointerToOutputs() {
    // The pointer's points are the layout's: outputs a test added stay. Without a display of
    // our own yet, no test has added one.
    GdkDisplay* display = gdk_display_get_default();
    int width = display ? 0 : 1280;
    int height = display ? 0 : 800;
    for (int i = 0; display && i < gdk_display_get_n_monitors(display); ++i) {
        GdkRectangle g{};
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &g);
        // The layout reaches to the furthest right and bottom edges: 1280x800 at the origin plus
        // 800x600 at x 1280 gives 2080x800.
        width = std::max(width, g.x + g.width);
        height = std::max(height, g.y + g.height);
    }
    Pointer().SetLayout(width, height);
}

void LayerTest::SetUp() {
    if (!Sway().Running()) {
        GTEST_SKIP() << "no Wayland desktop: " << WhySwayIsMissing();
    }
    WindowSystem& system = WindowSystem::WithoutStarting();
    base::Result<std::unique_ptr<LayerShellBackend>> backend =
        LayerShellBackend::Open(BackendLinks{system.Input(), system});
    ASSERT_TRUE(Succeeded(backend));
    backend_ = backend.Value().get();
    system.Start(std::move(backend).Value(), ClockMode::Real);
    // Messages and handler are static, so they would otherwise carry over from the test before.
    Received().clear();
    OnMessage() = nullptr;
    MatchPointerToOutputs();
    // Every test starts with the pointer on the bare desktop.
    Pointer().MoveTo(5, 795);
}

void LayerTest::TearDown() {
    // GoogleTest calls TearDown even after SetUp skipped or failed; a null backend means nothing
    // was started.
    if (!backend_) {
        return;
    }
    // A test's handler may capture its locals, which are gone by now, and destroying the windows
    // can still send messages.
    OnMessage() = nullptr;
    if (const char* keep = std::getenv("NIMBORA_DESKTOP_SHOTS")) {
        // The screen as the test left it, to look at.
        std::string ignored;
        Sway().Screenshot(std::string(keep) + "/layer-" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                              ".png",
                          ignored);
    }
    windows_.DestroyAll();
    WindowSystem::WithoutStarting().Shutdown();
    Pump();
}

HWND LayerTest::MakeWindow(int x, int y, int zOrder, std::uint32_t flags, const std::string& path,
                           int transparent) {
    // A missing picture is recorded as a failure, but the window is made anyway, since ASSERT
    // cannot be used in a function returning a value.
    EXPECT_TRUE(g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) << path;
    return windows_.Make(x, y, zOrder, flags, path, transparent);
}

bool LayerTest::Mapped(HWND window) {
    return WaitFor([&] {
        const auto placement = Backend().PlacementOf(window);
        return placement.has_value();
    });
}

bool LayerTest::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    return XServer::WaitFor(condition, limit, &LayerTest::Pump);
}

Pixel LayerTest::ScreenAt(int x, int y) {
    Pump();
    const Shot shot(Sway(), Folder().File("screen.png"));
    return shot.At(x, y);
}

bool LayerTest::WaitForPixel(int x, int y, const std::function<bool(Pixel)>& test) {
    // Every poll takes a new screenshot over the same file.
    return WaitFor([&] { return test(ScreenAt(x, y)); });
}

RECT LayerTest::RectOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

Shot::Shot(const SwayServer& sway, const std::string& path) {
    std::string error;
    if (sway.Screenshot(path, error)) {
        png_ = std::make_unique<PngPixels>(path);
    }
}

Shot::~Shot() = default;

} // namespace nimbora::test
