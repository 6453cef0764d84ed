/*
 * Turns numbers, points, rectangles, colours, fonts and byte texts into the strings a key file
 * holds, and back. The list parsers split at commas and pass each field to ParseInt or ParseColor,
 * so one bad field fails the whole value. ParseFont differs in that it starts from DefaultFont and
 * overwrites the fields that are present. EncodeText and DecodeText share EscapedByteAt, so the
 * writer escapes exactly those backslashes that the reader would take for an escape. The functions
 * keep no state between calls.
 */
#include "shell/store/ValueText.h"

#include "base/text/Hex.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

namespace nimbora::shell {
namespace {

using text::HexValue;
using text::kHexDigits;

// The byte that an escape at `at` stands for, or -1 when there is none. "\x00" is no escape:
// texts end at a zero byte, so it stays four plain characters.
int EscapedByteAt(std::string_view text, std::size_t at) {
    // An escape takes four characters, so a backslash nearer the end than that is plain.
    if (at + 4 > text.size()) {
        return -1;
    }
    if (text[at] != '\\' || text[at + 1] != 'x') {
        return -1;
    }
    const int high = HexValue(text[at + 2]);
    const int low = HexValue(text[at + 3]);
    if (high < 0 || low < 0 || (high == 0 && low == 0)) {
        return -1;
    }
    // For "\x41" the digits give 4 * 16 + 1 = 65, the byte "A".
    return high * 16 + low;
}

// Gives a view into the caller's text, which must outlive it; spaces and tabs are cut, line ends
// are not.
std::string_view Trim(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Gives at least one field: an empty text yields one empty field, and "a,,b" yields "a", "" and
// "b". The fields are views into the text passed in.
std::vector<std::string_view> SplitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t comma = text.find(',');
        fields.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            return fields;
        }
        text.remove_prefix(comma + 1);
    }
}

// Numbers of a comma-separated list of exactly N numbers.
template <std::size_t N>
std::optional<std::array<std::int32_t, N>> ParseInts(std::string_view text) {
    const std::vector<std::string_view> fields = SplitFields(text);
    // Too many numbers fail like too few: "1,2,3" is no point.
    if (fields.size() != N) {
        return std::nullopt;
    }
    std::array<std::int32_t, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
        const std::optional<std::int32_t> value = ParseInt(fields[i]);
        if (!value) {
            return std::nullopt;
        }
        values[i] = *value;
    }
    return values;
}

} // namespace

FontValue DefaultFont() {
    return FontValue{"DejaVu Sans", 9, 0, 1, 0x000000, 0, 0x000000};
}

std::optional<std::int32_t> ParseInt(std::string_view text) {
    text = Trim(text);
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    // The whole text must be used up, so "12px" fails, and a number outside 32 bits sets error.
    // from_chars takes a minus sign but no plus, so "+5" fails too.
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<PointValue> ParsePoint(std::string_view text) {
    const auto values = ParseInts<2>(text);
    if (!values) {
        return std::nullopt;
    }
    return PointValue{(*values)[0], (*values)[1]};
}

std::optional<RectValue> ParseRect(std::string_view text) {
    const auto values = ParseInts<4>(text);
    if (!values) {
        return std::nullopt;
    }
    return RectValue{(*values)[0], (*values)[1], (*values)[2], (*values)[3]};
}

std::optional<std::uint32_t> ParseColor(std::string_view text) {
    text = Trim(text);
    // Exactly "#" and six digits: the short form "#FFF" is refused, and the colour cannot exceed
    // 24 bits.
    if (text.size() != 7 || text[0] != '#') {
        return std::nullopt;
    }
    std::uint32_t color = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const int digit = HexValue(text[i]);
        if (digit < 0) {
            return std::nullopt;
        }
        // Each digit moves the earlier ones up four bits: "#0A0000" goes 0, 0xA, 0xA0 and on to
        // 0x0A0000.
        color = color * 16 + static_cast<std::uint32_t>(digit);
    }
    return color;
}

std::optional<FontValue> ParseFont(std::string_view text) {
    const std::vector<std::string_view> fields = SplitFields(text);
    // Fewer than seven fields are filled from the default font, but an extra one means another
    // form, or a face with a comma in it.
    if (fields.size() > 7) {
        return std::nullopt;
    }
    FontValue font = DefaultFont();
    bool readable = true;
    // Leaves out at its default when the field is missing or blank. A field that cannot be read
    // clears readable, which stays false from then on, and the result is refused at the end.
    const auto number = [&](std::size_t index, std::int32_t& out) {
        if (index < fields.size() && !Trim(fields[index]).empty()) {
            const std::optional<std::int32_t> value = ParseInt(fields[index]);
            readable = readable && value.has_value();
            out = value.value_or(out);
        }
    };
    const auto color = [&](std::size_t index, std::uint32_t& out) {
        if (index < fields.size() && !Trim(fields[index]).empty()) {
            const std::optional<std::uint32_t> value = ParseColor(fields[index]);
            readable = readable && value.has_value();
            out = value.value_or(out);
        }
    };
    // SplitFields gives at least one field, so index 0 exists even for an empty text.
    const std::string_view face = Trim(fields[0]);
    if (!face.empty()) {
        // Decoded after the trim, so a leading space written as "\x20" stays part of the face.
        font.Face = DecodeText(face);
        // The limit counts bytes, not characters, and applies to the decoded face.
        if (font.Face.size() > kMaxFaceLength) {
            font.Face.resize(kMaxFaceLength);
        }
    }
    number(1, font.PointSize);
    number(2, font.Style);
    number(3, font.CharSet);
    color(4, font.Color);
    number(5, font.Effect);
    color(6, font.EffectColor);
    if (!readable) {
        return std::nullopt;
    }
    return font;
}

std::string FormatPoint(const PointValue& point) {
    return std::to_string(point.X) + "," + std::to_string(point.Y);
}

std::string FormatRect(const RectValue& rect) {
    return std::to_string(rect.Left) + "," + std::to_string(rect.Top) + "," +
           std::to_string(rect.Right) + "," + std::to_string(rect.Bottom);
}

std::string FormatColor(std::uint32_t color) {
    std::string text = "#";
    // Six digits from the highest down, at shifts 20, 16, 12, 8, 4 and 0, so leading zeros are
    // kept as ParseColor needs. Bits above the 24th are not written.
    for (int shift = 20; shift >= 0; shift -= 4) {
        text += kHexDigits[(color >> shift) & 0x0F];
    }
    return text;
}

std::string FormatFont(const FontValue& font) {
    // All seven fields are written, in the order ParseFont reads them, so a saved font does not
    // depend on the defaults.
    return EncodeText(font.Face) + "," + std::to_string(font.PointSize) + "," +
           std::to_string(font.Style) + "," + std::to_string(font.CharSet) + "," +
           FormatColor(font.Color) + "," + std::to_string(font.Effect) + "," +
           FormatColor(font.EffectColor);
}

std::string EncodeText(std::string_view bytes) {
    // Judged once for the whole text: a single invalid sequence makes every byte from 0x80 up an
    // escape, even those that form valid characters.
    const bool utf8 = g_utf8_validate_len(bytes.data(), bytes.size(), nullptr);
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // The last test looks ahead from a backslash. A literal "\x41" gets its backslash escaped
        // as byte 5C, followed by a plain "x41"; decoding turns that back into the same four
        // characters. A backslash in "C:\new" begins no escape and is written as it is.
        const bool escape = byte < 0x20 || byte == 0x7F || (byte >= 0x80 && !utf8) ||
                            (i == 0 && byte == ' ') || EscapedByteAt(bytes, i) >= 0;
        if (escape) {
            text += "\\x";
            text += kHexDigits[byte >> 4];
            text += kHexDigits[byte & 0x0F];
        } else {
            text += static_cast<char>(byte);
        }
    }
    return text;
}

std::string DecodeText(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // find gives npos when no backslash is left; min turns that into the end of the text, so
        // the rest is copied in one piece.
        const std::size_t backslash = std::min(text.find('\\', i), text.size());
        bytes.append(text.substr(i, backslash - i));
        i = backslash;
        if (i == text.size()) {
            break;
        }
        const int byte = EscapedByteAt(text, i);
        if (byte >= 0) {
            bytes += static_cast<char>(byte);
            // Skips the whole escape, so a backslash that came out of one is never read again as
            // the start of another.
            i += 4;
        } else {
            bytes += '\\';
            // Steps over the backslash alone, since the next character may itself begin an escape,
            // as in "\\x41": a plain backslash, then "A".
            ++i;
        }
    }
    return bytes;
}

} // namespace nimbora::shell
