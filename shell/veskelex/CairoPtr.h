#pragma once
// Owning pointers for cairo objects.
//
// Threads: any thread; an image is used by one thread at a time (cairo does not lock it).

#include <cairo.h>
#include <memory>

namespace nimbora::shell {

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using CairoPtr = std::unique_ptr<cairo_t, ContextRelease>;

// A new transparent image of the size, or null when cairo cannot make one. With a scale
// above 1 it holds scale x scale pixels per unit (a HiDPI screen's device pixels) and is
// drawn on in units, as cairo's device scale does it.
SurfacePtr NewImage(int width, int height, int scale = 1);
// An image's size in units: its pixels divided by its device scale.
int ImageWidth(cairo_surface_t* image);
int ImageHeight(cairo_surface_t* image);

} // namespace nimbora::shell
