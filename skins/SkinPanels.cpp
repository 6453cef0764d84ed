#include "skins/SkinPanels.h"

#include <cairo.h>
#include <cmath>

namespace nimbora::skin {
namespace {

constexpr double kRadius = 11.0;

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The panel: a dark blue-grey body, darker towards the bottom, a faint sheen on the upper
// part, a dark outline against light wallpapers and a light inner line against dark ones.
void PaintPanel(cairo_t* cr, int width, int height) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

    RoundedRect(cr, 0.5, 0.5, width - 1.0, height - 1.0, kRadius);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgba(body, 0.0, 0.17, 0.25, 0.36, 0.84);
    cairo_pattern_add_color_stop_rgba(body, 1.0, 0.07, 0.10, 0.16, 0.88);
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.55);
    cairo_stroke(cr);

    RoundedRect(cr, 1.5, 1.5, width - 3.0, height - 3.0, kRadius - 1.0);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.22);
    cairo_stroke(cr);

    RoundedRect(cr, 2.0, 2.0, width - 4.0, height * 0.45, kRadius - 1.5);
    cairo_pattern_t* sheen = cairo_pattern_create_linear(0, 2, 0, 2 + height * 0.45);
    cairo_pattern_add_color_stop_rgba(sheen, 0.0, 1, 1, 1, 0.10);
    cairo_pattern_add_color_stop_rgba(sheen, 1.0, 1, 1, 1, 0.0);
    cairo_set_source(cr, sheen);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);
}

template <typename Paint>
bool WritePanel(const std::string& path, int width, int height, int scale, Paint paint,
                std::string& error) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width * scale, height * scale);
    cairo_t* cr = cairo_create(surface);
    // Drawn in the layout's units, each of them scale × scale pixels.
    cairo_scale(cr, scale, scale);
    PaintPanel(cr, width, height);
    paint(cr);
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

} // namespace

bool WriteBackPanel(const std::string& path, int scale, std::string& error) {
    return WritePanel(
        path, kBackWidth, kBackHeight, scale,
        [](cairo_t* cr) {
            // The rule between the town line and the forecast.
            cairo_set_line_width(cr, 1.0);
            cairo_move_to(cr, 10, 22.5);
            cairo_line_to(cr, kBackWidth - 10, 22.5);
            cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.20);
            cairo_stroke(cr);
            // A soft light behind the condition icon, so that dark clouds stand out.
            const double cx = kIconX + 24.0, cy = kIconY + 24.0;
            cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 4, cx, cy, 30);
            cairo_pattern_add_color_stop_rgba(glow, 0.0, 0.85, 0.92, 1.0, 0.42);
            cairo_pattern_add_color_stop_rgba(glow, 1.0, 0.85, 0.92, 1.0, 0.0);
            cairo_set_source(cr, glow);
            cairo_arc(cr, cx, cy, 30, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_pattern_destroy(glow);
        },
        error);
}

bool WriteHintPanel(const std::string& path, int scale, std::string& error) {
    return WritePanel(
        path, kHintWidth, kHintHeight, scale, [](cairo_t*) {}, error);
}

} // namespace nimbora::skin
