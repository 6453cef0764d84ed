#include "tests/shell/backends/layershell/LayerTest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <gtk/gtk.h>

namespace nimbora::test {
namespace {

LRESULT VESKEL_STDCALL Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const Message m{window, message, wParam, lParam};
    LayerTest::Received().push_back(m);
    if (LayerTest::OnMessage()) {
        LayerTest::OnMessage()(m);
    }
    return 0;
}

} // namespace

void MatchPointerToOutputs() {
    // The pointer's points are the layout's: outputs a test added stay. Without a display of
    // our own yet, no test has added one.
    GdkDisplay* display = gdk_display_get_default();
    int width = display ? 0 : 1280;
    int height = display ? 0 : 800;
    for (int i = 0; display && i < gdk_display_get_n_monitors(display); ++i) {
        GdkRectangle g{};
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &g);
        width = std::max(width, g.x + g.width);
        height = std::max(height, g.y + g.height);
    }
    Pointer().SetLayout(width, height);
}

std::vector<Message>& LayerTest::Received() {
    static std::vector<Message> messages;
    return messages;
}

std::function<void(const Message&)>& LayerTest::OnMessage() {
    static std::function<void(const Message&)> action;
    return action;
}

void LayerTest::SetUp() {
    if (!Sway().Running()) {
        GTEST_SKIP() << "no Wayland desktop: " << WhySwayIsMissing();
    }
    std::string error;
    std::unique_ptr<LayerShellBackend> backend = LayerShellBackend::Open(error);
    ASSERT_TRUE(backend) << error;
    backend_ = backend.get();
    WindowSystem::WithoutStarting().Start(std::move(backend), ClockMode::Real);
    Received().clear();
    OnMessage() = nullptr;
    MatchPointerToOutputs();
    // Every test starts with the pointer on the bare desktop.
    Pointer().MoveTo(5, 795);
}

void LayerTest::TearDown() {
    if (!backend_) {
        return;
    }
    OnMessage() = nullptr;
    if (const char* keep = std::getenv("NIMBORA_DESKTOP_SHOTS")) {
        // The screen as the test left it, to look at.
        std::string ignored;
        Sway().Screenshot(std::string(keep) + "/layer-" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                              ".png",
                          ignored);
    }
    for (VeskelWND* w : windows_) {
        DestroyWindow(w->GetHandle());
    }
    windows_.clear();
    WindowSystem::WithoutStarting().Shutdown();
    Pump();
}

HWND LayerTest::MakeWindow(int x, int y, int zOrder, std::uint32_t flags, const std::string& path,
                           int transparent) {
    VeskelWND* w = CreateVeskelWND(x, y, 0, zOrder, flags, &Record, 0, transparent);
    if (!w) {
        ADD_FAILURE() << "no window";
        return nullptr;
    }
    w->AddRef();
    EXPECT_EQ(w->LoadPicture(path.c_str()), 0) << path;
    w->SetVisible(1);
    w->Redraw();
    windows_.push_back(w);
    return w->GetHandle();
}

bool LayerTest::Mapped(HWND window) {
    return WaitFor([&] {
        const auto placement = Backend().PlacementOf(window);
        return placement.has_value();
    });
}

void LayerTest::Pump() {
    for (int i = 0; i < 10000 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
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
    return WaitFor([&] { return test(ScreenAt(x, y)); });
}

int LayerTest::Count(HWND window, UINT message) const {
    int count = 0;
    for (const Message& m : Received()) {
        count += m.window == window && m.message == message;
    }
    return count;
}

RECT LayerTest::RectOf(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

Shot::Shot(const SwayServer& sway, const std::string& path) {
    std::string error;
    if (sway.Screenshot(path, error)) {
        image_ = cairo_image_surface_create_from_png(path.c_str());
        ok_ = cairo_surface_status(image_) == CAIRO_STATUS_SUCCESS;
    }
}

Shot::~Shot() {
    if (image_) {
        cairo_surface_destroy(image_);
    }
}

Pixel Shot::At(int x, int y) const {
    if (!ok_ || x < 0 || y < 0 || x >= cairo_image_surface_get_width(image_) ||
        y >= cairo_image_surface_get_height(image_)) {
        return {};
    }
    cairo_surface_flush(image_);
    const unsigned char* data = cairo_image_surface_get_data(image_);
    std::uint32_t p = 0;
    std::memcpy(&p, data + y * cairo_image_surface_get_stride(image_) + x * 4, 4);
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
}

bool Near(Pixel p, Pixel q, int tolerance) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance &&
           std::abs(p.b - q.b) <= tolerance;
}

void WriteEdgePicture(const std::string& path, int width, int height) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    cairo_rectangle(cr, 10, 10, width / 2 - 10, height - 20);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 1, 0.6);
    cairo_rectangle(cr, width / 2, 10, width / 2 - 10, height - 20);
    cairo_fill(cr);
    cairo_destroy(cr);
    EXPECT_EQ(cairo_surface_write_to_png(image, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(image);
}

void WriteSolidPicture(const std::string& path, double r, double g, double b, int width,
                       int height) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    EXPECT_EQ(cairo_surface_write_to_png(image, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(image);
}

} // namespace nimbora::test
