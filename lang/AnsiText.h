#pragma once
// Texts in the builds' single-byte code pages, written readably as UTF-8 in the source and
// transcoded while compiling: u8"Вс"_cp1251 is a pointer to the Windows-1251 bytes
// "\xC2\xF1" with a terminating zero. A character the code page lacks, or malformed UTF-8,
// stops the build. Works without any compiler option for the execution character set.
//
// Threads: all of it happens while compiling; the texts are read-only bytes, for any thread.

#include <array>
#include <cstddef>

namespace nimbora::ansi {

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

// A UTF-8 string literal as a template argument.
template <std::size_t N>
struct Utf8Literal {
    char8_t text[N]{};
    consteval Utf8Literal(const char8_t (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            text[i] = s[i];
        }
    }
};

// The next code point of strict UTF-8 at s[i], advancing i. Throwing here, while
// compiling, is what turns bad input into a build error.
template <std::size_t N>
constexpr char32_t NextCodePoint(const char8_t (&s)[N], std::size_t& i) {
    const unsigned lead = s[i++];
    if (lead < 0x80) {
        return lead;
    }
    int more = 0;
    char32_t c = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        c = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        c = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        throw "malformed UTF-8 in a text literal";
    }
    for (; more > 0; --more) {
        if (i + 1 >= N || (s[i] & 0xC0) != 0x80) {
            throw "truncated UTF-8 in a text literal";
        }
        c = (c << 6) | (s[i++] & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        throw "malformed UTF-8 in a text literal";
    }
    return c;
}

// The bytes of the literal in a code page, zero-padded to the literal's UTF-8 size.
template <std::size_t N>
constexpr std::array<char, N> Transcode(const char8_t (&s)[N], int (*encode)(char32_t)) {
    std::array<char, N> out{};
    std::size_t o = 0;
    for (std::size_t i = 0; i + 1 < N;) {
        const int b = encode(NextCodePoint(s, i));
        if (b < 0) {
            throw "a text literal holds a character the code page lacks";
        }
        out[o++] = static_cast<char>(static_cast<unsigned char>(b));
    }
    return out;
}

template <Utf8Literal S>
struct Cp1251Storage {
    static constexpr std::array<char, sizeof(S.text)> bytes = Transcode(S.text, Cp1251Byte);
};

template <Utf8Literal S>
struct Cp1252Storage {
    static constexpr std::array<char, sizeof(S.text)> bytes = Transcode(S.text, Cp1252Byte);
};

} // namespace nimbora::ansi

namespace nimbora {

// Russian build texts.
template <ansi::Utf8Literal S>
consteval const char* operator""_cp1251() {
    return ansi::Cp1251Storage<S>::bytes.data();
}

// English build texts (the ANSI code page of the English build).
template <ansi::Utf8Literal S>
consteval const char* operator""_cp1252() {
    return ansi::Cp1252Storage<S>::bytes.data();
}

} // namespace nimbora

namespace nimbora::ansi {

// The two code pages of the builds, for texts that arrive while running (a feed's town name).
enum class CodePage { Windows1251, Windows1252 };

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

} // namespace nimbora::ansi
