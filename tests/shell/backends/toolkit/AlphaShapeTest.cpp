// The shape of a window without a compositor, from its image's alpha.

#include "shell/backends/toolkit/AlphaShape.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

// An ARGB32 image drawn from rows of text: '#' opaque, '+' alpha 128, '-' alpha 127, '.' clear.
cairo_surface_t* ImageOf(const std::vector<std::string>& rows) {
    // The first row sets the width, so all rows must be at least that long; no rows at all give an
    // empty image.
    const int width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    cairo_surface_t* image =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, static_cast<int>(rows.size()));
    // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards, so
    // that it does not work with stale contents.
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        for (int x = 0; x < width; ++x) {
            const char c = rows[y][static_cast<std::size_t>(x)];
            const std::uint32_t alpha = c == '#' ? 255 : c == '+' ? 128 : c == '-' ? 127 : 0;
            // Premultiplied colour may not exceed its alpha; half of it, such as 127 for 255,
            // keeps every pixel valid.
            const std::uint32_t pixel = alpha << 24 | (alpha / 2); // premultiplied blue
            std::memcpy(data + static_cast<int>(y) * stride + x * 4, &pixel, 4);
        }
    }
    cairo_surface_mark_dirty(image);
    return image;
}

// Writes each rectangle as (left,top-right,bottom) in the order given, so one comparison checks
// count, order and edges. No rectangles give an empty text.
std::string Shape(const std::vector<RECT>& rects) {
    std::string text;
    for (const RECT& r : rects) {
        text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "-" +
                std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
    }
    return text;
}

TEST(AlphaShape, PixelsMoreThanHalfOpaqueMakeTheShapeAndEqualRowsMerge) {
    // Right and bottom are exclusive: the 2 x 2 block at 1,1 ends at 3,3. Rows merge only when
    // their runs are equal, so the wider middle row yields three rectangles, while two equal rows
    // of two runs yield two.
    const struct {
        std::vector<std::string> Rows;
        const char* Shape;
        const char* What;
    } cases[] = {
        {{"....", ".##.", ".##.", "...."}, "(1,1-3,3)", "a block inside a clear border"},
        {{"#..#", "#..#"}, "(0,0-1,2)(3,0-4,2)", "two columns"},
        {{"##..", "####", "##.."}, "(0,0-2,1)(0,1-4,2)(0,2-2,3)", "a wider middle row"},
        {{"+-+-"}, "(0,0-1,1)(2,0-3,1)", "128 stays, 127 goes"},
        {{"....", "...."}, "", "clear all over"},
    };
    for (const auto& c : cases) {
        cairo_surface_t* image = ImageOf(c.Rows);
        EXPECT_EQ(Shape(OpaqueRectangles(image)), c.Shape) << c.What;
        cairo_surface_destroy(image);
    }
}

// RGB24 carries no usable alpha, and a null image has no pixels; both must give an empty list.
TEST(AlphaShape, OnlyArgbImagesHaveAShape) {
    cairo_surface_t* rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
    EXPECT_TRUE(OpaqueRectangles(rgb).empty());
    cairo_surface_destroy(rgb);
    EXPECT_TRUE(OpaqueRectangles(nullptr).empty());
}

} // namespace
} // namespace nimbora::test
