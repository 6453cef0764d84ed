#pragma once
// Texts in the builds' single-byte code pages, written readably as UTF-8 in the source and
// transcoded while compiling: u8"Вс"_cp1251 is a pointer to the Windows-1251 bytes
// "\xC2\xF1" with a terminating zero. A character the code page lacks, or malformed UTF-8,
// stops the build. Works without any compiler option for the execution character set.
// The tables and the UTF-8 reader are base/text/CodePages.h's, which also serve texts that
// arrive while running.
//
// Threads: the literals happen while compiling and are read-only bytes. Any thread.

#include "base/text/CodePages.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace nimbora::ansi {

// A UTF-8 string literal as a template argument.
template <std::size_t N>
struct Utf8Literal {
    char8_t Text[N]{};
    consteval Utf8Literal(const char8_t (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            Text[i] = s[i];
        }
    }
};

// The next code point of strict UTF-8 at s[i], advancing i. Throwing here, while
// compiling, is what turns bad input into a build error.
template <std::size_t N>
constexpr char32_t NextCodePoint(const char8_t (&s)[N], std::size_t& i) {
    char32_t c = 0;
    const std::size_t length = text::Utf8Sequence(std::u8string_view(s, N - 1), i, c);
    if (length == 0) {
        throw "malformed or truncated UTF-8 in a text literal";
    }
    i += length;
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
    static constexpr std::array<char, sizeof(S.Text)> bytes = Transcode(S.Text, text::Cp1251Byte);
};

template <Utf8Literal S>
struct Cp1252Storage {
    static constexpr std::array<char, sizeof(S.Text)> bytes = Transcode(S.Text, text::Cp1252Byte);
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
