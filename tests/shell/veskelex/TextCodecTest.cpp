#include "shell/veskelex/TextCodec.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <string>

namespace nimbora::shell {
namespace {

// The system's converter, or U+FFFD where it knows no character for the byte.
std::string Reference(unsigned char byte, const char* page) {
    const char in[1] = {static_cast<char>(byte)};
    gsize written = 0;
    gchar* out = g_convert(in, 1, "UTF-8", page, nullptr, &written, nullptr);
    if (!out) {
        return "\xEF\xBF\xBD";
    }
    std::string text(out, written);
    g_free(out);
    return text;
}

TEST(TextCodec, CodePagesAgreeWithTheSystemConverter) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(DecodeText(one, CodePage::Windows1251),
                  Reference(static_cast<unsigned char>(byte), "CP1251"))
            << std::hex << byte;
        EXPECT_EQ(DecodeText(one, CodePage::Windows1252),
                  Reference(static_cast<unsigned char>(byte), "CP1252"))
            << std::hex << byte;
    }
}

TEST(TextCodec, CharSetsChooseTheirCodePage) {
    EXPECT_EQ(CodePageForCharSet(204), CodePage::Windows1251);
    EXPECT_EQ(CodePageForCharSet(0), CodePage::Windows1252);
    EXPECT_EQ(CodePageForCharSet(1), kShellCodePage);
    EXPECT_EQ(CodePageForCharSet(238), kShellCodePage);
}

TEST(TextCodec, KeepsWholeUtf8RunsAndDecodesTheRest) {
    struct Case {
        const char* Bytes;
        CodePage Page;
        const char* Utf8;
    };
    const Case cases[] = {
        // "Привет" in Windows-1251.
        {"\xCF\xF0\xE8\xE2\xE5\xF2", CodePage::Windows1251, "Привет"},
        // The same bytes are Latin letters in Windows-1252.
        {"\xCF\xF0\xE8\xE2\xE5\xF2", CodePage::Windows1252, "Ïðèâåò"},
        // A town name in UTF-8 passes through, in either page.
        {"Москва", CodePage::Windows1251, "Москва"},
        {"Москва", CodePage::Windows1252, "Москва"},
        // A Windows-1251 template around a UTF-8 town name: each run on its own.
        {"\xC3\xEE\xF0\xEE\xE4: Санкт-Петербург, 5 \xB0\x43", CodePage::Windows1251,
         "Город: Санкт-Петербург, 5 °C"},
        // "«ТЕКСТ»": its last two bytes alone would be valid UTF-8, the run is not.
        {"\xAB\xD2\xC5\xCA\xD1\xD2\xBB", CodePage::Windows1251, "«ТЕКСТ»"},
        // Overlong forms and surrogates are not UTF-8.
        {"\xC0\xAF", CodePage::Windows1252, "À¯"},
        {"\xED\xA0\x80", CodePage::Windows1252, "í\xC2\xA0€"},
        // A truncated sequence at the end.
        {"caf\xC3", CodePage::Windows1252, "cafÃ"},
        {"caf\xE9", CodePage::Windows1252, "café"},
        {"plain ASCII\r", CodePage::Windows1251, "plain ASCII\r"},
    };
    for (const Case& c : cases) {
        const std::string decoded = DecodeText(c.Bytes, c.Page);
        EXPECT_EQ(decoded, c.Utf8) << c.Bytes;
        EXPECT_TRUE(g_utf8_validate(decoded.data(), static_cast<gssize>(decoded.size()), nullptr));
    }
}

TEST(TextCodec, EncodingGivesBackEveryByteTheCodePageDefines) {
    for (const CodePage page : {CodePage::Windows1251, CodePage::Windows1252}) {
        for (int b = 1; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            const std::string utf8 = DecodeText(byte, page);
            if (utf8 == "\xEF\xBF\xBD") {
                continue; // the page leaves the byte undefined
            }
            EXPECT_EQ(EncodeToCodePage(utf8, page), byte) << b;
        }
    }
    EXPECT_EQ(EncodeToCodePage("Влажность 5 °C", CodePage::Windows1251),
              "\xC2\xEB\xE0\xE6\xED\xEE\xF1\xF2\xFC 5 \xB0"
              "C");
    // Characters the page lacks, and what is not UTF-8, give nothing.
    EXPECT_FALSE(EncodeToCodePage("Влажность", CodePage::Windows1252));
    EXPECT_FALSE(EncodeToCodePage("★", CodePage::Windows1251));
    EXPECT_FALSE(EncodeToCodePage("\xEF\xBF\xBD", CodePage::Windows1251));
    EXPECT_FALSE(EncodeToCodePage("caf\xE9", CodePage::Windows1252));
}

} // namespace
} // namespace nimbora::shell
