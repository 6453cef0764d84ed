#include "shell/veskelex/Picture.h"

#include <algorithm>

namespace nimbora {

std::string NativePath(const char* path) {
    std::string native = path ? path : "";
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

SurfacePtr LoadPng(const char* path) {
    const std::string native = NativePath(path);
    if (native.empty()) {
        return nullptr;
    }
    SurfacePtr surface(cairo_image_surface_create_from_png(native.c_str()));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    // Drawing and composing want one format; a grey or 24-bit picture is copied into ARGB32.
    if (cairo_image_surface_get_format(surface.get()) != CAIRO_FORMAT_ARGB32) {
        SurfacePtr argb = NewImage(cairo_image_surface_get_width(surface.get()),
                                   cairo_image_surface_get_height(surface.get()));
        if (!argb) {
            return nullptr;
        }
        CairoPtr cr(cairo_create(argb.get()));
        cairo_set_source_surface(cr.get(), surface.get(), 0, 0);
        cairo_paint(cr.get());
        return argb;
    }
    return surface;
}

} // namespace nimbora
