#include "skins/SkinIcons.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

namespace nimbora::skin {

const std::array<const char*, 10> kIconNames = {
    "weather-clear",             // 0 clear
    "weather-few-clouds",        // 1 mostly clear
    "weather-clouds",            // 2 cloudy
    "weather-many-clouds",       // 3 overcast
    "weather-showers-scattered", // 4 cloudy, rain
    "weather-showers",           // 5 overcast, rain
    "weather-snow-scattered",    // 6 cloudy, snow
    "weather-snow",              // 7 overcast, snow
    "weather-storm",             // 8 thunderstorm
    "weather-none-available",    // 9 no data, loading
};

namespace {

bool Render(RsvgHandle* svg, int size, const std::string& path, std::string& error) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, static_cast<double>(size), static_cast<double>(size)};
    GError* failure = nullptr;
    const bool drawn = rsvg_handle_render_document(svg, cr, &viewport, &failure);
    cairo_destroy(cr);
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    if (drawn) {
        status = cairo_surface_write_to_png(surface, path.c_str());
    }
    cairo_surface_destroy(surface);
    if (!drawn) {
        error = "cannot render " + path + ": " + (failure ? failure->message : "unknown error");
        g_clear_error(&failure);
        return false;
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

} // namespace

bool WriteIcons(const std::string& themeFolder, const std::string& outFolder, int scale,
                std::string& error) {
    for (std::size_t number = 0; number < kIconNames.size(); ++number) {
        const std::string source = themeFolder + "/" + kIconNames[number] + ".svg";
        GError* failure = nullptr;
        RsvgHandle* svg = rsvg_handle_new_from_file(source.c_str(), &failure);
        if (!svg) {
            error = "cannot read " + source + ": " + (failure ? failure->message : "unknown error");
            g_clear_error(&failure);
            return false;
        }
        const std::string base = outFolder + "/" + std::to_string(number);
        const std::string suffix = scale == 1 ? ".png" : "@" + std::to_string(scale) + "x.png";
        const bool ok = Render(svg, kIconSize * scale, base + suffix, error) &&
                        Render(svg, kSmallIconSize * scale, base + "s" + suffix, error);
        g_object_unref(svg);
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace nimbora::skin
