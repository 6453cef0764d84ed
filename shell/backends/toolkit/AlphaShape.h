#pragma once
// The shape of a window without a compositor: the pixels of its image more than half opaque,
// as rectangles, so that its edges are clean and nothing shows as a black box where the image
// is clear. Rows are scanned into runs; equal runs of rows that follow each other merge.
//
// Threads: any; no state.

#include "host/SystemServices.h"

#include <cairo.h>
#include <vector>

namespace nimbora::shell {

// Rectangles in the image's pixels (ARGB32, premultiplied); none for an image that is clear
// everywhere or is no ARGB32 image.
std::vector<RECT> OpaqueRectangles(cairo_surface_t* image);

} // namespace nimbora::shell
