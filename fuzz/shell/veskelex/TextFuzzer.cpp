// Text drawn by the window library from outside values: any rectangle, any canvas place and
// size, any font and effect, any bytes. Nothing overflows or reads out of bounds (the
// sanitizers watch), and no ink lands in the canvas outside the rectangle.
//
// Input: rectangle (4 x int32), canvas place (2 x int32), canvas width and height (1 byte
// each), font, charset, effect and colour choices (1 byte each), then the text.

#include "host/SystemServices.h"
#include "host/VeskelEx.h"
#include "host/VeskelSDK.h"
#include "shell/backends/offscreen/OffscreenBackend.h"
#include "shell/veskelex/CairoPtr.h"
#include "shell/veskelex/WindowSystem.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace nimbora::shell;

VeskelWND* window = nullptr;
std::vector<HFONT> fonts;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "text fuzzer: %s\n", what);
        std::abort();
    }
}

std::int32_t TakeInt(const std::uint8_t*& data, std::size_t& size) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4 && size > 0; ++i, ++data, --size) {
        value |= std::uint32_t{*data} << (8 * i);
    }
    return static_cast<std::int32_t>(value);
}

std::uint8_t TakeByte(const std::uint8_t*& data, std::size_t& size) {
    if (size == 0) {
        return 0;
    }
    --size;
    return *data++;
}

} // namespace

// Font matching caches of fontconfig, kept by pango and cairo for the life of the process:
// they grow with the faces and characters met, and are no leak of the window library.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace nimbora;
    WindowSystem::WithoutStarting().Start(std::make_unique<OffscreenBackend>(), ClockMode::Manual);
    char folder[] = "/tmp/nimbora-text-fuzz-XXXXXX";
    Check(mkdtemp(folder) != nullptr, "no temporary folder");
    const std::string back = std::string(folder) + "/back.png";
    {
        SurfacePtr image = NewImage(64, 48);
        CairoPtr cr(cairo_create(image.get()));
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_paint(cr.get());
        Check(cairo_surface_write_to_png(image.get(), back.c_str()) == CAIRO_STATUS_SUCCESS,
              "no background");
    }
    window = CreateVeskelWND(0, 0, 0, 1, VWF_STANDARD, nullptr, 0, 0);
    Check(window != nullptr && window->LoadPicture(back.c_str()) == 0, "no window");
    ::unlink(back.c_str());
    ::rmdir(folder);
    for (const int height : {-12, 0, -1, 1, -40, -1024, 5000, INT32_MIN}) {
        for (const DWORD charSet : {0u, 1u, 204u, 255u}) {
            fonts.push_back(CreateFontA(height, 0, 0, 0, 400, height < -30, height == -12, 0,
                                        charSet, 0, 0, 0, 0,
                                        height == 1 ? "No Such Face" : "DejaVu Sans"));
        }
    }
    fonts.push_back(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nimbora;
    RECT rect{};
    rect.left = TakeInt(data, size);
    rect.top = TakeInt(data, size);
    rect.right = TakeInt(data, size);
    rect.bottom = TakeInt(data, size);
    const std::int32_t x = TakeInt(data, size);
    const std::int32_t y = TakeInt(data, size);
    const int width = TakeByte(data, size);
    const int height = TakeByte(data, size);
    HFONT font = fonts[TakeByte(data, size) % fonts.size()];
    const std::int32_t effect = static_cast<std::int8_t>(TakeByte(data, size));
    const std::uint32_t color = TakeByte(data, size) * 0x010101u;
    const std::string text(reinterpret_cast<const char*>(data), size);

    window->DeleteLayer(1);
    const int index = window->InsertCanvas(1, x, y, width, height, kLayerBlend, kCanvasClear);
    window->DrawLayerText(index, text.c_str(), &rect, font, 0, color, effect, ~color);
    window->Redraw();

    SkinnedWindow* skinned = WindowSystem::StartedOrStandIn().Skin(window->GetHandle());
    const auto& layers = skinned->Layers().Layers();
    const auto it = layers.find(index);
    Check(it != layers.end(), "the canvas is gone");
    cairo_surface_t* image = it->second.Image.get();
    if (!image) {
        return 0; // an empty canvas (no size): nothing to draw into
    }
    // The rectangle in the canvas's own coordinates, in 64 bits.
    const std::int64_t left = std::int64_t{rect.left} - x;
    const std::int64_t top = std::int64_t{rect.top} - y;
    const std::int64_t right = std::int64_t{rect.right} - x;
    const std::int64_t bottom = std::int64_t{rect.bottom} - y;
    cairo_surface_flush(image);
    const unsigned char* pixels = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int row = 0; row < cairo_image_surface_get_height(image); ++row) {
        for (int column = 0; column < cairo_image_surface_get_width(image); ++column) {
            std::uint32_t pixel;
            std::memcpy(&pixel, pixels + row * stride + column * 4, 4);
            const bool inside = column >= left && column < right && row >= top && row < bottom;
            Check(inside || pixel == 0, "ink outside the rectangle");
        }
    }
    return 0;
}
