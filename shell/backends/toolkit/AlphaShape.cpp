#include "shell/backends/toolkit/AlphaShape.h"

#include <cstdint>
#include <cstring>

namespace nimbora::shell {
namespace {

// More than half opaque: the toolkit's threshold for a shape from alpha.
constexpr std::uint32_t kOpaqueAlpha = 128;

} // namespace

std::vector<RECT> OpaqueRectangles(cairo_surface_t* image) {
    std::vector<RECT> rects;
    if (!image || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32) {
        return rects;
    }
    cairo_surface_flush(image);
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    // The runs of the row before, which the next row's equal runs extend downwards.
    std::vector<std::size_t> open;
    for (int y = 0; y < height; ++y) {
        std::vector<std::size_t> row;
        std::size_t reused = 0;
        for (int x = 0; x < width;) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, data + y * stride + x * 4, 4);
            if ((pixel >> 24) < kOpaqueAlpha) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width) {
                std::memcpy(&pixel, data + y * stride + x * 4, 4);
                if ((pixel >> 24) < kOpaqueAlpha) {
                    break;
                }
                ++x;
            }
            // The same run one row up grows by this row; else a new rectangle starts.
            while (reused < open.size() && rects[open[reused]].left < start) {
                ++reused;
            }
            if (reused < open.size() && rects[open[reused]].left == start &&
                rects[open[reused]].right == x && rects[open[reused]].bottom == y) {
                rects[open[reused]].bottom = y + 1;
                row.push_back(open[reused]);
                ++reused;
            } else {
                rects.push_back(RECT{start, y, x, y + 1});
                row.push_back(rects.size() - 1);
            }
        }
        open = std::move(row);
    }
    return rects;
}

} // namespace nimbora::shell
