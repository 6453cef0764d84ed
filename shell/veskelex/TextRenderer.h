#pragma once
// Text drawn with pango into an image: the text's bytes decoded with the code page of the
// font's charset (see TextCodec.h), a carriage return (or CR LF) breaking lines, words
// wrapped at the rectangle's width, everything clipped to the rectangle.
//
// The rectangle comes from outside (a plug-in's settings) and may hold any values: it is
// clipped to the image, and text that starts more than kMaxTextReach pixels before the
// image's left or top edge is not drawn (it could not reach the image).
//
// Effects (TTextEffect): 0 none; 1 shadow, the text in the effect colour one pixel right and
// down under the text; 2 outline, a ring of about one pixel in the effect colour around the
// glyphs (a two-pixel stroke along their edges, the text drawn over it).
// Other values draw no effect. Colours are 0x00BBGGRR; the top byte is ignored.
//
// Threads: any thread, each with a pango context of its own (pango's font map is per
// thread); an image is drawn into by one thread at a time. The shell draws on its
// user-interface thread.

#include "host/Platform.h"
#include "shell/veskelex/Font.h"

#include <cairo.h>
#include <cstdint>
#include <string_view>

namespace nimbora::shell {

// A longer text is cut to this many bytes: nothing past it could show in a window.
constexpr std::size_t kMaxDrawnTextBytes = 64 * 1024;

// How far before the image a text may start and still be drawn, and the widest line laid
// out; both keep pango's and cairo's fixed-point coordinates far from their limits.
constexpr std::int64_t kMaxTextReach = 1 << 16;
constexpr std::int64_t kMaxTextLayoutWidth = 2 * kMaxTextReach;

struct TextStyle {
    shell::Font Font;
    std::uint32_t Color = 0;
    std::int32_t Effect = 0;
    std::uint32_t EffectColor = 0;
};

// Draws the text into the image, in the rectangle given in the image's coordinates.
void DrawText(cairo_surface_t* image, std::string_view bytes, const RECT& rect,
              const TextStyle& style);

// The text as it is laid out: line breaks normalised to "\n", decoded to UTF-8, cut.
std::string TextForDrawing(std::string_view bytes, int charSet);

} // namespace nimbora::shell
