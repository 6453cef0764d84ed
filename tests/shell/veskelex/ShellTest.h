#pragma once
// A fresh window system per test (offscreen backend, manual clock), a private folder, and
// helpers to make pictures and read pixels.

#include "shell/backends/offscreen/OffscreenBackend.h"
#include "shell/veskelex/CairoPtr.h"
#include "shell/veskelex/WindowSystem.h"
#include "tests/support/TempFolder.h"

#include <cairo.h>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace nimbora::test {

using namespace nimbora::shell;

struct Rgba {
    int R = 0;
    int G = 0;
    int B = 0;
    int A = 0;
};

// The pixel, with alpha taken out of the colour.
Rgba PixelAt(cairo_surface_t* image, int x, int y);

// Pixels inside `region` (clipped to the image) for which `test` holds.
int CountPixels(cairo_surface_t* image, RECT region, const std::function<bool(Rgba)>& test);

// Writes a PNG of the size, painted by `paint`.
void WritePng(const std::string& path, int width, int height,
              const std::function<void(cairo_t*)>& paint);
// A PNG of one colour (components 0 to 1).
void WriteSolidPng(const std::string& path, int width, int height, double r, double g, double b,
                   double a = 1.0);

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    WindowSystem& System() { return WindowSystem::StartedOrStandIn(); }
    OffscreenBackend& Backend() { return *backend_; }
    TempFolder& Folder() { return folder_; }

private:
    OffscreenBackend* backend_ = nullptr;
    TempFolder folder_;
};

} // namespace nimbora::test
