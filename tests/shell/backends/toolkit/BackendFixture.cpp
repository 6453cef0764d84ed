/*
 * Makes skinned windows through the plug-in's interface and records what their window procedure
 * receives, next to helpers that write test pictures and read screenshots back. Each window made
 * here shares one procedure, which appends to a static list and then runs an optional static
 * action. That state is common to all RecordedWindows objects, so DestroyAll has to run between
 * tests, or messages and the action carry over.
 */
#include "tests/shell/backends/toolkit/BackendFixture.h"

#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <gtest/gtest.h>

namespace nimbora::test {
namespace {

// Records before acting, so the action finds its own message already in the list. It works on a
// local copy, which stays valid even if the action clears or grows that list.
LRESULT VESKEL_STDCALL Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const Message m{window, message, wParam, lParam};
    RecordedWindows::Received().push_back(m);
    if (RecordedWindows::OnMessage()) {
        RecordedWindows::OnMessage()(m);
    }
    return 0;
}

} // namespace

bool Near(ScreenPixel p, ScreenPixel q, int tolerance) {
    return std::abs(p.R - q.R) <= tolerance && std::abs(p.G - q.G) <= tolerance &&
           std::abs(p.B - q.B) <= tolerance;
}

PngPixels::PngPixels(const std::string& path)
    : image_(cairo_image_surface_create_from_png(path.c_str())),
      ok_(cairo_surface_status(image_) == CAIRO_STATUS_SUCCESS) {}

PngPixels::~PngPixels() {
    cairo_surface_destroy(image_);
}

// Outside the image, or when it could not be read, the answer is black. Otherwise the 32-bit pixel
// is split by shifts, red at bit 16 down to blue at bit 0, and alpha is ignored.
ScreenPixel PngPixels::At(int x, int y) const {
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

std::vector<Message>& RecordedWindows::Received() {
    static std::vector<Message> messages;
    return messages;
}

std::function<void(const Message&)>& RecordedWindows::OnMessage() {
    static std::function<void(const Message&)> action;
    return action;
}

int RecordedWindows::Count(HWND window, UINT message) {
    int count = 0;
    for (const Message& m : Received()) {
        count += m.Window == window && m.Message == message;
    }
    return count;
}

HWND RecordedWindows::Make(int x, int y, int zOrder, std::uint32_t flags, const std::string& path,
                           int transparent) {
    VeskelWND* w = CreateVeskelWND(x, y, 0, zOrder, flags, &Record, 0, transparent);
    if (!w) {
        ADD_FAILURE() << "no window";
        return nullptr;
    }
    w->AddRef();
    const bool exists = g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
    // LoadPicture returns 0 on success, and it must succeed exactly when the file exists; a
    // missing picture is thus an allowed case.
    EXPECT_EQ(w->LoadPicture(path.c_str()) == 0, exists) << path;
    w->SetVisible(1);
    w->Redraw();
    windows_.push_back(w);
    return w->GetHandle();
}

void RecordedWindows::DestroyAll() {
    // The action goes first, so that messages sent during destruction do not run a test's code.
    // The list is cleared last, which drops those messages too.
    OnMessage() = nullptr;
    for (VeskelWND* w : windows_) {
        DestroyWindow(w->GetHandle());
    }
    windows_.clear();
    Received().clear();
}

void PumpLoop() {
    for (int i = 0; i < 10000 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
}

void WriteEdgePicture(const std::string& path, int width, int height) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    // At 120 x 80, red covers columns 10 to 59 and blue 60 to 109, both in rows 10 to 69. The
    // halves meet exactly only when the width is even.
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
