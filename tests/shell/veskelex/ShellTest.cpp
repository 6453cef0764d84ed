/*
 * Gives each test its own run of the window system on an offscreen backend, and the means to make
 * pictures and check what was drawn. SetUp must have run before a test uses Backend(), which
 * dereferences the pointer stored there; the window system owns the backend itself. The PNG
 * writers paint through cairo onto a new image, and CountPixels reads through PixelAt, so tests
 * compare plain colours.
 */
#include "tests/shell/veskelex/ShellTest.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace nimbora::test {

using namespace nimbora::shell;

// The flush completes pending drawing before the bytes are read directly. Four bytes per pixel are
// assumed, and x and y are not checked: they must lie within the image.
Rgba PixelAt(cairo_surface_t* image, int x, int y) {
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    std::uint32_t p = 0;
    std::memcpy(&p, data + y * stride + x * 4, 4);
    Rgba c;
    c.A = static_cast<int>(p >> 24);
    if (c.A == 0) {
        return c;
    }
    // Cairo stores colours multiplied by alpha; this divides it out, rounding to nearest. A stored
    // 64 at alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 has returned already, so the
    // division is defined.
    const auto un = [&](std::uint32_t v) { return static_cast<int>((v * 255 + c.A / 2) / c.A); };
    c.R = un((p >> 16) & 0xFF);
    c.G = un((p >> 8) & 0xFF);
    c.B = un(p & 0xFF);
    return c;
}

int CountPixels(cairo_surface_t* image, RECT region, const std::function<bool(Rgba)>& test) {
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    int count = 0;
    for (int y = std::max<int>(0, region.top); y < std::min<int>(height, region.bottom); ++y) {
        for (int x = std::max<int>(0, region.left); x < std::min<int>(width, region.right); ++x) {
            if (test(PixelAt(image, x, y))) {
                ++count;
            }
        }
    }
    return count;
}

void WritePng(const std::string& path, int width, int height,
              const std::function<void(cairo_t*)>& paint) {
    SurfacePtr image = NewImage(width, height);
    ASSERT_TRUE(image);
    CairoPtr cr(cairo_create(image.get()));
    paint(cr.get());
    ASSERT_EQ(cairo_surface_write_to_png(image.get(), path.c_str()), CAIRO_STATUS_SUCCESS) << path;
}

void WriteSolidPng(const std::string& path, int width, int height, double r, double g, double b,
                   double a) {
    WritePng(path, width, height, [&](cairo_t* cr) {
        cairo_set_source_rgba(cr, r, g, b, a);
        cairo_paint(cr);
    });
}

void ShellTest::SetUp() {
    // A thread sanitizer starts a thread of its own with the first thread of the process;
    // one started and ended here puts it before the baseline of the worker count.
    std::thread([] {}).join();
    auto backend = std::make_unique<OffscreenBackend>();
    // Taken before the move below, which leaves `backend` empty.
    backend_ = backend.get();
    WindowSystem::WithoutStarting().Start(std::move(backend), ClockMode::Manual);
}

void ShellTest::TearDown() {
    WindowSystem::StartedOrStandIn().Shutdown();
}

} // namespace nimbora::test
