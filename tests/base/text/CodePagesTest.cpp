/*
 * Checks the code-page tables and the UTF-8 conversions against the C library's iconv and against
 * fixed examples. DecodeByte turns one byte into its character through iconv, and
 * ExpectSameAsIconv compares the encoder and the table of high characters with it. The later tests
 * go through whole texts: page to UTF-8 and back, malformed UTF-8 that must be refused, and single
 * characters at the edges of each UTF-8 length.
 */
#include "base/text/CodePages.h"
#include "tests/lang/Iconv.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>

namespace nimbora {
namespace {

// Gives 0 when iconv refuses the byte or its answer is not exactly one four-byte unit. The caller
// reads 0 as undefined, which works because it asks only for bytes from 0x80 up.
char32_t DecodeByte(unsigned char byte, const char* codePage) {
    const auto utf32 = test::Iconv(std::string(1, static_cast<char>(byte)), codePage, "UTF-32LE");
    if (!utf32 || utf32->size() != 4) {
        return 0;
    }
    char32_t c = 0;
    // UTF-32LE puts the low byte first, so the loop starts at the last one: 16 04 00 00 becomes
    // 0x0416.
    for (int i = 3; i >= 0; --i) {
        c = (c << 8) | static_cast<unsigned char>((*utf32)[static_cast<std::size_t>(i)]);
    }
    return c;
}

// Every byte of the upper half maps exactly as the C library's tables say, and a byte the
// code page leaves undefined is the byte of no character.
void ExpectSameAsIconv(const char* codePage, int (*encode)(char32_t), const char32_t* high,
                       int highCount) {
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char32_t c = DecodeByte(static_cast<unsigned char>(b), codePage);
        if (c != 0) {
            EXPECT_EQ(encode(c), b) << codePage << " byte " << std::hex << b;
        } else {
            // The tables reach only as far as highCount: up to 0xBF for 64 entries and 0x9F for
            // 32. An undefined byte beyond that must stop the loop here, before high is read past
            // its end.
            ASSERT_LT(b - 0x80, highCount) << codePage << " undefined byte " << std::hex << b;
            EXPECT_EQ(high[b - 0x80], 0u) << codePage << " byte " << std::hex << b;
        }
    }
    for (char32_t c = 0; c < 0x80; ++c) {
        EXPECT_EQ(encode(c), static_cast<int>(c));
    }
}

TEST(CodePages, CodePagesMatchTheCLibrary) {
    ExpectSameAsIconv("CP1251", text::Cp1251Byte, text::kCp1251High, 64);
    ExpectSameAsIconv("CP1252", text::Cp1252Byte, text::kCp1252High, 32);
}

TEST(CodePages, CharactersOutsideTheCodePageHaveNoByte) {
    for (char32_t c : {U'ä', U'中', U'\U0001F600', U'\uFFFD', U'Ω'}) {
        EXPECT_EQ(text::Cp1251Byte(c), -1) << static_cast<unsigned>(c);
    }
    for (char32_t c : {U'Ж', U'中', U'\u0100', U'Ω'}) {
        EXPECT_EQ(text::Cp1252Byte(c), -1) << static_cast<unsigned>(c);
    }
}

// Texts that arrive while running: every byte a page defines comes back as itself through
// UTF-8, and what is not strict UTF-8, or not in the page, has no bytes.
TEST(CodePages, TextsWhileRunningGoThroughUtf8AndBack) {
    for (const text::CodePage page : {text::CodePage::Windows1251, text::CodePage::Windows1252}) {
        for (int b = 1; b <= 0xFF; ++b) {
            const std::string byte(1, static_cast<char>(b));
            const std::optional<std::string> utf8 = text::FromPage(page, byte);
            if (utf8) {
                EXPECT_EQ(text::ToPage(page, *utf8), byte) << std::hex << b;
            } else {
                // A refused byte has to be one the table marks with 0; a defined byte that
                // FromPage turned down would fail here.
                EXPECT_EQ(text::CodePoint(page, static_cast<unsigned char>(b)), 0u)
                    << std::hex << b;
            }
        }
    }
    EXPECT_EQ(text::FromPage(text::CodePage::Windows1251, "\xCC\xEE \xB9"), "Мо №");
    EXPECT_EQ(text::FromPage(text::CodePage::Windows1251, "\x98"), std::nullopt);
    EXPECT_EQ(text::FromPage(text::CodePage::Windows1252, "a\x81"), std::nullopt);

    struct Case {
        const char* Why;
        text::CodePage Page;
        std::string Utf8;
        std::optional<std::string> Bytes;
    } const cases[] = {
        {"Cyrillic", text::CodePage::Windows1251, "Москва", "\xCC\xEE\xF1\xEA\xE2\xE0"},
        {"western", text::CodePage::Windows1252, "€ Zürich", "\x80 Z\xFCrich"},
        {"not in the page", text::CodePage::Windows1251, "Zürich", std::nullopt},
        {"cut UTF-8", text::CodePage::Windows1251, "\xC3", std::nullopt},
        {"a surrogate", text::CodePage::Windows1252, "\xED\xA0\x80", std::nullopt},
        {"an overlong form", text::CodePage::Windows1252, "\xC0\xAF", std::nullopt},
        {"above U+10FFFF", text::CodePage::Windows1252, "\xF4\x90\x80\x80", std::nullopt},
        {"a stray continuation", text::CodePage::Windows1252, "a\x80", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::ToPage(c.Page, c.Utf8), c.Bytes) << c.Why;
    }
}

// The UTF-8 writer and reader agree at each length's edges.
TEST(CodePages, Utf8WriterAndReaderAgree) {
    // 0x7F is the last character of one byte and 0x80 the first of two; 0x7FF and 0x800 part two
    // from three, 0xFFFF and 0x10000 three from four.
    for (const char32_t c :
         {U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uFFFF', U'\U00010000', U'\U0010FFFF'}) {
        std::string utf8;
        text::AppendUtf8(utf8, c);
        char32_t read = 0;
        EXPECT_EQ(text::Utf8Sequence(std::string_view(utf8), 0, read), utf8.size())
            << std::hex << static_cast<unsigned>(c);
        EXPECT_EQ(read, c);
    }
}

} // namespace
} // namespace nimbora
