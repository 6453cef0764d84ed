/*
 * Lays out plug-in text with pango and paints it into a cairo image, optionally with a shadow or
 * an outline below it. DrawText first rejects rectangles that cannot show anything, then has
 * TextForDrawing normalise and decode the bytes, and trims the result to what could be visible
 * before the costly layout. The pango context is shared by successive draws on a thread, so it has
 * to be matched to the current cairo context before each layout is made.
 */
#include "shell/veskelex/TextRenderer.h"

#include "shell/veskelex/CairoPtr.h"
#include "shell/veskelex/Geometry.h"
#include "shell/veskelex/TextCodec.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <pango/pangocairo.h>
#include <string>

namespace nimbora::shell {
namespace {

// Pango's font map is per thread, and so is this context.
class ThreadTextContext {
public:
    ThreadTextContext() {
        // The font map belongs to pango and is not released here; the context is a new reference,
        // which the destructor gives back.
        context_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        // Without metric hinting, glyph advances are not rounded to whole pixels, so spacing
        // follows the font's own widths.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(context_, options);
        cairo_font_options_destroy(options);
    }
    ~ThreadTextContext() { g_object_unref(context_); }
    ThreadTextContext(const ThreadTextContext&) = delete;
    ThreadTextContext& operator=(const ThreadTextContext&) = delete;
    PangoContext* Get() const { return context_; }

private:
    PangoContext* context_;
};

PangoContext* TextContext() {
    // Built on a thread's first draw and released when that thread ends.
    thread_local ThreadTextContext context;
    return context.Get();
}

void SetColor(cairo_t* cr, std::uint32_t color) {
    // Red is the lowest byte: 0x000080FF gives red 1.0, green about 0.5 and blue 0.
    cairo_set_source_rgb(cr, (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                         ((color >> 16) & 0xFF) / 255.0);
}

// The caller owns the returned description and has to free it.
PangoFontDescription* Description(const Font& font) {
    PangoFontDescription* description = pango_font_description_new();
    const std::string face = DecodeText(font.Face, CodePageForCharSet(font.CharSet));
    pango_font_description_set_family(description, face.empty() ? "Sans" : face.c_str());
    // An absolute size is in device units, so the height does not depend on a font resolution; 12
    // pixels become 12 * 1024 pango units.
    pango_font_description_set_absolute_size(description,
                                             static_cast<double>(font.PixelHeight) * PANGO_SCALE);
    pango_font_description_set_weight(description,
                                      static_cast<PangoWeight>(std::clamp(font.Weight, 100, 1000)));
    pango_font_description_set_style(description,
                                     font.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return description;
}

} // namespace

std::string TextForDrawing(std::string_view bytes, int charSet) {
    bytes = bytes.substr(0, std::min(bytes.size(), kMaxDrawnTextBytes));
    std::string lines;
    lines.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // CR LF must give one break, not two, so its LF is skipped: "a\r\nb\rc" becomes "a\nb\nc".
        // A lone LF passes through unchanged.
        if (bytes[i] == '\r') {
            lines += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else {
            lines += bytes[i];
        }
    }
    return DecodeText(lines, CodePageForCharSet(charSet));
}

void DrawText(cairo_surface_t* image, std::string_view bytes, const RECT& rect,
              const TextStyle& style) {
    if (!image || bytes.empty()) {
        return;
    }
    // The differences are taken in 64 bits because right minus left can overflow a LONG when the
    // rectangle holds extreme values.
    const std::int64_t left = rect.left;
    const std::int64_t top = rect.top;
    const std::int64_t width = std::int64_t{rect.right} - left;
    const std::int64_t height = std::int64_t{rect.bottom} - top;
    const std::optional<RECT> clip = ClippedTo(rect, ImageWidth(image), ImageHeight(image));
    if (width <= 0 || height <= 0 || !clip || left < -kMaxTextReach || top < -kMaxTextReach) {
        return;
    }
    // Lines wrap at the rectangle's width; past kMaxTextLayoutWidth nothing could show.
    const std::int64_t layoutWidth = std::min(width, kMaxTextLayoutWidth);
    std::string text = TextForDrawing(bytes, style.Font.CharSet);
    // No more characters than could show: lines of at least the font's height down to the
    // canvas's end, glyphs at least a tenth of it wide. Laying out a long unbroken word
    // costs time in the square of its length.
    const std::int64_t px = std::max(1, style.Font.PixelHeight);
    // With 100 pixels left below the top, a width of 200 and a 10 pixel font this allows (10 + 2)
    // * (200 + 2) = 2424 characters. The additions cover partly visible lines and the rounding
    // down of the divisions.
    const std::int64_t visible = ((clip->bottom - top) / px + 2) * (layoutWidth * 10 / px + 2);
    if (static_cast<std::int64_t>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size()))) >
        visible) {
        // The limit counts characters, so it is turned into a byte offset; the cut then falls
        // between characters and the text stays valid UTF-8.
        text.resize(static_cast<std::size_t>(
            g_utf8_offset_to_pointer(text.data(), static_cast<glong>(visible)) - text.data()));
    }

    PangoContext* context = TextContext();
    CairoPtr cr(cairo_create(image));
    cairo_rectangle(cr.get(), clip->left, clip->top, clip->right - clip->left,
                    clip->bottom - clip->top);
    cairo_clip(cr.get());
    // The clip is set in image coordinates, so it has to come before the origin moves to the
    // rectangle's corner. From here on 0, 0 is where the text starts.
    cairo_translate(cr.get(), static_cast<double>(left), static_cast<double>(top));
    pango_cairo_update_context(cr.get(), context);

    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    PangoFontDescription* description = Description(style.Font);
    pango_layout_set_font_description(layout, description);
    // The layout keeps its own copy of the description.
    pango_font_description_free(description);
    // The width is capped at 131072 pixels, and times 1024 that still fits an int.
    pango_layout_set_width(layout, static_cast<int>(layoutWidth * PANGO_SCALE));
    // Lines break between words, and inside a word only when it is too wide for a line of its own.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    if (style.Font.Underline || style.Font.StrikeOut) {
        PangoAttrList* attributes = pango_attr_list_new();
        if (style.Font.Underline) {
            pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        }
        if (style.Font.StrikeOut) {
            pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
        }
        pango_layout_set_attributes(layout, attributes);
        // The layout holds its own reference to the list, so this one is dropped.
        pango_attr_list_unref(attributes);
    }

    // Effects are painted before the text, so the text covers the part of them that lies under it.
    if (style.Effect == 1) {
        SetColor(cr.get(), style.EffectColor);
        cairo_move_to(cr.get(), 1, 1);
        pango_cairo_show_layout(cr.get(), layout);
    } else if (style.Effect == 2) {
        SetColor(cr.get(), style.EffectColor);
        cairo_move_to(cr.get(), 0, 0);
        pango_cairo_layout_path(cr.get(), layout);
        cairo_set_line_width(cr.get(), 2.0);
        cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr.get());
    }
    SetColor(cr.get(), style.Color);
    cairo_move_to(cr.get(), 0, 0);
    pango_cairo_show_layout(cr.get(), layout);
    g_object_unref(layout);
}

} // namespace nimbora::shell
