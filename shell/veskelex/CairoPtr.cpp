/*
 * Makes cairo images whose pixel size is a multiple of their size in units, and reads sizes back
 * by dividing by the device scale that the image itself carries.
 */
#include "shell/veskelex/CairoPtr.h"

#include <climits>

namespace nimbora::shell {

SurfacePtr NewImage(int width, int height, int scale) {
    // Dividing INT_MAX keeps the test itself from overflowing: at scale 2 a side may be at most
    // 1073741823 units.
    if (width < 0 || height < 0 || scale < 1 || width > INT_MAX / scale ||
        height > INT_MAX / scale) {
        return nullptr;
    }
    SurfacePtr surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale));
    // cairo reports a failure through a surface in an error state, not through a null pointer.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    if (scale > 1) {
        cairo_surface_set_device_scale(surface.get(), scale, scale);
    }
    return surface;
}

namespace {

double DeviceScale(cairo_surface_t* image) {
    double x = 1;
    double y = 1;
    cairo_surface_get_device_scale(image, &x, &y);
    return x > 0 ? x : 1;
}

} // namespace

int ImageWidth(cairo_surface_t* image) {
    return static_cast<int>(cairo_image_surface_get_width(image) / DeviceScale(image));
}

int ImageHeight(cairo_surface_t* image) {
    return static_cast<int>(cairo_image_surface_get_height(image) / DeviceScale(image));
}

} // namespace nimbora::shell
