#pragma once
// The two single-byte code pages of the builds (Windows-1251 and Windows-1252) and strict
// UTF-8, written down once for the plug-in, the shell and the feed service. Everything is
// constexpr, so the plug-in's text literals can be transcoded while compiling.
//
// Threads: pure functions and constant tables; any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nimbora::text {

// Unicode of the bytes 0x80..0xBF of Windows-1251; 0 where the code page has no character.
inline constexpr char32_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

// Unicode of the bytes 0x80..0x9F of Windows-1252 (0xA0..0xFF are U+00A0..U+00FF).
inline constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000, // 88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178, // 98
};

enum class CodePage { Windows1251, Windows1252 };

// The Windows-1251 byte of a character, or -1 when there is none.
constexpr int Cp1251Byte(char32_t c) {
    if (c < 0x80) {
        return static_cast<int>(c);
    }
    if (c >= 0x0410 && c <= 0x044F) { // А..я
        return static_cast<int>(c - 0x0410 + 0xC0);
    }
    for (int i = 0; i < 64; ++i) {
        if (kCp1251High[i] == c) {
            return 0x80 + i;
        }
    }
    return -1;
}

// The Windows-1252 byte of a character, or -1 when there is none.
constexpr int Cp1252Byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<int>(c);
    }
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == c) {
            return 0x80 + i;
        }
    }
    return -1;
}

// The character of a byte in the page, or 0 for a byte that the page leaves undefined.
constexpr char32_t CodePoint(CodePage page, unsigned char byte) {
    if (byte < 0x80) {
        return byte;
    }
    if (page == CodePage::Windows1251) {
        return byte >= 0xC0 ? char32_t{0x0410} + (byte - 0xC0) : kCp1251High[byte - 0x80];
    }
    return byte >= 0xA0 ? char32_t{byte} : kCp1252High[byte - 0x80];
}

// The byte of a character in the page, or -1 when the page lacks it.
constexpr int PageByte(CodePage page, char32_t c) {
    return page == CodePage::Windows1251 ? Cp1251Byte(c) : Cp1252Byte(c);
}

// The length of the well-formed UTF-8 sequence at s[i] (no overlong form, no surrogate,
// nothing above U+10FFFF), with its code point in c; 0 when there is none.
template <typename Char>
constexpr std::size_t Utf8Sequence(std::basic_string_view<Char> s, std::size_t i, char32_t& c) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    std::size_t length = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (i + length > s.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    return length;
}

constexpr std::size_t Utf8Sequence(std::string_view s, std::size_t i, char32_t& c) {
    return Utf8Sequence<char>(s, i, c);
}

// Whether the bytes are strict UTF-8 throughout (the empty text is).
constexpr bool IsUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8Sequence<char>(bytes, i, c);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// c as UTF-8 at the end of out.
inline void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The page's bytes of UTF-8 text; nothing when the text is not valid UTF-8 or holds a
// character the page lacks.
inline std::optional<std::string> ToPage(CodePage page, std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const std::size_t length = Utf8Sequence(utf8, i, c);
        if (length == 0) {
            return std::nullopt;
        }
        const int b = PageByte(page, c);
        if (b < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(static_cast<unsigned char>(b));
        i += length;
    }
    return out;
}

// The UTF-8 of the page's bytes; nothing when a byte is one the page leaves undefined.
inline std::optional<std::string> FromPage(CodePage page, std::string_view bytes) {
    std::string out;
    for (const char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        const char32_t c = CodePoint(page, b);
        if (c == 0 && b != 0) {
            return std::nullopt;
        }
        AppendUtf8(out, c);
    }
    return out;
}

} // namespace nimbora::text
