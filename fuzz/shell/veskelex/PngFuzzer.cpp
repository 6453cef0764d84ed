// Skin pictures with any content, read by the window library as a background and as a layer
// and composed into the window. A picture that reads is one of bounded size; one that does
// not leaves the window as it was (the sanitizers and the memory limit watch the rest).

#include "host/VeskelEx.h"
#include "shell/backends/offscreen/OffscreenBackend.h"
#include "shell/veskelex/CairoPtr.h"
#include "shell/veskelex/Picture.h"
#include "shell/veskelex/WindowSystem.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace nimbora::shell;

VeskelWND* window = nullptr;
std::string path;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "png fuzzer: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace nimbora;
    WindowSystem::WithoutStarting().Start(std::make_unique<OffscreenBackend>(), ClockMode::Manual);
    char folder[] = "/tmp/nimbora-png-fuzz-XXXXXX";
    Check(mkdtemp(folder) != nullptr, "no temporary folder");
    path = std::string(folder) + "/picture.png";
    window = CreateVeskelWND(0, 0, 0, 1, VWF_STANDARD, nullptr, 0, 0);
    Check(window != nullptr, "no window");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nimbora;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const SurfacePtr picture = LoadPng(path.c_str());
    if (picture) {
        Check(cairo_image_surface_get_format(picture.get()) == CAIRO_FORMAT_ARGB32,
              "a picture not in the drawing format");
        const int width = cairo_image_surface_get_width(picture.get());
        const int height = cairo_image_surface_get_height(picture.get());
        Check(width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
                  std::int64_t{width} * height <= kMaxPicturePixels,
              "a picture beyond the bounds");
    }
    // As a background (which sizes the window) and as a layer over it, then composed.
    const std::int32_t background = window->LoadPicture(path.c_str());
    Check((background == 0) == (picture != nullptr), "the window and the loader disagree");
    window->DeleteLayer(1);
    window->InsertPicture(1, 3, 2, path.c_str(), kLayerBlend, kPictureFromFile);
    window->Redraw();
    ::unlink(path.c_str());
    return 0;
}
