#pragma once
// Owning pointers for cairo objects.

#include <cairo.h>
#include <memory>

namespace nimbora {

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using CairoPtr = std::unique_ptr<cairo_t, ContextRelease>;

// A new transparent image of the size, or null when cairo cannot make one.
SurfacePtr NewImage(int width, int height);

} // namespace nimbora
