/*
 * Checks how text becomes Windows-1251 and Windows-1252 bytes. The assertions on literals are
 * settled while compiling, so a wrong byte there stops the build. The tests then go the opposite
 * way at run time: iconv decodes each upper-half byte to a character, and the encoder must turn
 * that character back into the same byte. Characters with no place in the code page must give -1.
 */
#include "lang/AnsiText.h"
#include "tests/lang/Iconv.h"

#include <gtest/gtest.h>
#include <string_view>

namespace nimbora {
namespace {

// Transcoded while compiling.
static_assert(std::string_view(u8"Вс"_cp1251) == "\xC2\xF1");
static_assert(std::string_view(u8"Ёё №°"_cp1251) == "\xA8\xB8\x20\xB9\xB0");
static_assert(std::string_view(u8"ab"_cp1251) == "ab");
static_assert(std::string_view(u8""_cp1251).empty());
static_assert(std::string_view(u8"°C é€"_cp1252) == "\xB0"
                                                    "C \xE9\x80");

// Asks iconv for the character behind one byte. 0 means that the byte is undefined in the code
// page, which is unambiguous for the range 0x80 to 0xFF passed here.
char32_t DecodeByte(unsigned char byte, const char* codePage) {
    const auto utf32 = test::Iconv(std::string(1, static_cast<char>(byte)), codePage, "UTF-32LE");
    if (!utf32 || utf32->size() != 4) {
        return 0;
    }
    char32_t c = 0;
    // UTF-32LE stores the lowest byte first, so reading starts from the last: 16 04 00 00 becomes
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
            // The bound must hold before high is indexed: 64 entries reach byte 0xBF, 32 reach
            // 0x9F.
            ASSERT_LT(b - 0x80, highCount) << codePage << " undefined byte " << std::hex << b;
            EXPECT_EQ(high[b - 0x80], 0u) << codePage << " byte " << std::hex << b;
        }
    }
    for (char32_t c = 0; c < 0x80; ++c) {
        EXPECT_EQ(encode(c), static_cast<int>(c));
    }
}

TEST(AnsiText, CodePagesMatchTheCLibrary) {
    ExpectSameAsIconv("CP1251", ansi::Cp1251Byte, ansi::kCp1251High, 64);
    ExpectSameAsIconv("CP1252", ansi::Cp1252Byte, ansi::kCp1252High, 32);
}

TEST(AnsiText, CharactersOutsideTheCodePageHaveNoByte) {
    for (char32_t c : {U'ä', U'中', U'\U0001F600', U'\uFFFD', U'Ω'}) {
        EXPECT_EQ(ansi::Cp1251Byte(c), -1) << static_cast<unsigned>(c);
    }
    for (char32_t c : {U'Ж', U'中', U'\u0100', U'Ω'}) {
        EXPECT_EQ(ansi::Cp1252Byte(c), -1) << static_cast<unsigned>(c);
    }
}

} // namespace
} // namespace nimbora
