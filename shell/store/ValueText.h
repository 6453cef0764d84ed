#pragma once
// How the store's values look in its key file, so that a person can read and edit them:
//
// - Numbers are decimal with an optional minus sign ("-12").
// - Points are "x,y" and rectangles "left,top,right,bottom", comma-separated numbers.
// - Colours are "#RRGGBB": the colour as the store holds it (0x00RRGGBB, red in the third
//   byte) printed as a 24-bit hexadecimal number, so that a person reads red, green, blue.
//   SwapRB turns that value into the drawing order 0x00BBGGRR.
// - A font is "face,size,style,charset,#colour,effect,#effectcolour", for example
//   "DejaVu Sans,9,0,1,#000000,0,#000000". A field left empty, or missing at the end, takes
//   the default font's value ("Arial,12" is Arial at 12 points); a field that cannot be read
//   makes the whole value unreadable, and the reader then gets the default font.
// - Texts are single-byte code-page text and come back byte for byte. They are written as
//   they are, except that "\xHH" (backslash, "x", two hexadecimal digits) stands for the byte
//   HH: it is written for control bytes, for a leading space (the key file drops it), for the
//   backslash of a literal "\xHH" and, when the text is not valid UTF-8, for every byte from
//   0x80 up. Any other backslash is a plain backslash, so paths and the templates' "\n\r"
//   read as typed; only a hand-written "\xHH" means a byte.
//
// Spaces around numbers and colours are ignored when reading.
//
// Threads: any thread; no shared state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nimbora::shell {

struct PointValue {
    std::int32_t X;
    std::int32_t Y;
    bool operator==(const PointValue&) const = default;
};

struct RectValue {
    std::int32_t Left;
    std::int32_t Top;
    std::int32_t Right;
    std::int32_t Bottom;
    bool operator==(const RectValue&) const = default;
};

struct FontValue {
    std::string Face;
    std::int32_t PointSize;
    std::int32_t Style;
    std::int32_t CharSet;
    std::uint32_t Color; // store order, 0x00RRGGBB
    std::int32_t Effect;
    std::uint32_t EffectColor;
    bool operator==(const FontValue&) const = default;
};

// Longest face name a font record holds, its terminating zero not counted.
constexpr std::size_t kMaxFaceLength = 31;

// The font a reader gets for an absent or unreadable font value: "DejaVu Sans" (installed
// with the shell, with Latin and Cyrillic), 9 points, regular (style 0), the shell's default
// charset (1), black text, no effect, black effect colour.
FontValue DefaultFont();

std::optional<std::int32_t> ParseInt(std::string_view text);
std::optional<PointValue> ParsePoint(std::string_view text);
std::optional<RectValue> ParseRect(std::string_view text);
std::optional<std::uint32_t> ParseColor(std::string_view text);
std::optional<FontValue> ParseFont(std::string_view text);

// The forms above for writing; each reads back with its Parse function. The face of a font is
// written with EncodeText; a face holding a comma cannot be written in this form.
std::string FormatPoint(const PointValue& point);
std::string FormatRect(const RectValue& rect);
std::string FormatColor(std::uint32_t color);
std::string FormatFont(const FontValue& font);

// Texts: EncodeText gives the key-file form of any byte string without zero bytes,
// DecodeText gives the bytes back.
std::string EncodeText(std::string_view bytes);
std::string DecodeText(std::string_view text);

} // namespace nimbora::shell
