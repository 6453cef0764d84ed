#pragma once
// The font object behind an HFONT: what CreateFontA was asked for, normalised for drawing.
// An HFONT is the address of a Font; FontFromHandle checks that the handle is a live font.
//
// Threads: any thread; the table of live fonts is locked, and FontFromHandle gives a copy.

#include "host/Platform.h"

#include <cstddef>
#include <optional>
#include <string>

namespace nimbora::shell {

struct Font {
    std::string Face;     // as given; empty means the shell's default face
    int Height = 0;       // as given: negative is the character height, positive the cell height
    int PixelHeight = 16; // the character height in pixels that text is drawn with
    int Weight = 400;     // 1 to 1000; 400 regular, 700 bold
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    int CharSet = 1; // 0 western, 1 the shell's default, 204 Cyrillic, ...
};

// Pixel height used when CreateFontA gets height 0, and the largest one drawn.
constexpr int kDefaultFontPixelHeight = 16;
constexpr int kMaxFontPixelHeight = 1024;

// A copy of the font a handle names; nothing for a handle that is not a live font.
std::optional<Font> FontFromHandle(HFONT handle);

// Number of live font handles; a leak check for tests.
std::size_t LiveFontCount();

} // namespace nimbora::shell
