/*
 * Draws a skin's pictures with cairo, each one colour with a frame, and returns their paths. The
 * folder must exist before WritePicture runs, which does not create it and throws when a picture
 * cannot be written.
 */
#include "tests/plugin/SkinFolder.h"

#include <cairo.h>
#include <filesystem>
#include <stdexcept>

namespace nimbora::test {
namespace {

void WritePicture(const std::string& path, int width, int height, double r, double g, double b) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    // A frame, so that a snapshot shows where the picture ends.
    cairo_set_source_rgb(cr, 1 - r, 1 - g, 1 - b);
    // The half pixel makes the line fill whole edge pixels: at width 120 it runs from 0.5 to
    // 119.5.
    cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(image, path.c_str());
    cairo_surface_destroy(image);
    // A surface that could not be created fails here too, as the write returns its error.
    if (status != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace

Skin DrawSkin(const std::string& folder, bool withHint) {
    const std::string skinFolder = folder + "/skin";
    std::filesystem::create_directories(skinFolder);
    Skin skin;
    skin.BackPic = skinFolder + "/back.png";
    skin.IconFolder = skinFolder;
    WritePicture(skin.BackPic, kSkinWidth, kSkinHeight, 0.1, 0.3, 0.6);
    for (int icon = 0; icon <= 9; ++icon) {
        // Divided as a double: icon 3 gets 0.33, where integers would give 0 for all but icon 9.
        const double shade = icon / 9.0;
        WritePicture(skinFolder + "/" + std::to_string(icon) + ".png", 24, 24, shade, 0.8, 0.2);
        WritePicture(skinFolder + "/" + std::to_string(icon) + "s.png", 12, 12, shade, 0.8, 0.2);
    }
    if (withHint) {
        skin.HintBack = skinFolder + "/hint.png";
        WritePicture(skin.HintBack, kSkinWidth, 40, 0.9, 0.9, 0.7);
    }
    return skin;
}

} // namespace nimbora::test
