// Values of every kind through the store and back, and how they look in the file.

#include "tests/shell/starter/StoreFixture.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace nimbora::test {
namespace {

TEST_F(StoreTest, NumbersRoundTrip) {
    // The two limits catch a conversion that overflows or loses the sign. The default of 7 is none
    // of the stored values, so a value that was not found cannot pass as read.
    WriteInts(kSection, {{"zero", 0}, {"minus", -1}, {"min", INT_MIN}, {"max", INT_MAX}});
    EXPECT_EQ(ReadInt(kSection, "zero", 7), 0);
    EXPECT_EQ(ReadInt(kSection, "minus", 7), -1);
    EXPECT_EQ(ReadInt(kSection, "min", 7), INT_MIN);
    EXPECT_EQ(ReadInt(kSection, "max", 7), INT_MAX);
    EXPECT_EQ(ReadInt(kSection, "absent", 7), 7);
}

TEST_F(StoreTest, AnyByteStringRoundTripsExactly) {
    std::string allBytes;
    // Starts at 1 because the values are passed as C strings, which a zero byte would end.
    for (int b = 1; b < 256; ++b) {
        allBytes += static_cast<char>(b);
    }
    std::string scrambled; // a password the way the plug-in scrambles it: control bytes and all
    for (const char c : std::string("p@ss`word_")) {
        // The backquote, 0x60, becomes 0x7F, a control byte, while "p", 0x70, becomes the plain
        // letter "o".
        scrambled += static_cast<char>(c ^ 0x1F);
    }
    // The hard ones are texts that look like the file's own escapes. "C:\x41" must come back as
    // six characters and not as "C:A", and "\x4" at the end is an escape cut short. Spaces at the
    // ends, line breaks and "#" would be lost or misread if they were written bare.
    const std::vector<std::string> values = {
        "",
        "plain text",
        "  spaces at both ends  ",
        " ",
        "%day%/%month% %tod%:\\n\\r%cloudiness%", // the templates' four-character line break
        "C:\\Program Files (x86)\\icons\\",
        "C:\\x41\\xab\\XFF\\x00",
        "\\\\server\\share",
        "\\",
        "ends with \\x4",
        "key=value [group] #not a comment ;nor this",
        "line\r\nbreaks\tand tabs\x7F",
        "\xC2\xEB\xE0\xE6\xED\xEE\xF1\xF2\xFC",             // Windows-1251
        "\xD0\x92\xD0\xBB\xD0\xB0\xD0\xB6\xD0\xBD\xD0\xBE", // UTF-8
        "\xEF\xBB\xBF[Nimbora]",
        allBytes,
        scrambled,
        "***",
    };
    TCfgHandle handle{};
    OpenCFGw(Store(), &handle);
    FindSection(kSection, kSectionWrite, &handle);
    // The keys are k0 to k17, made from the index, and the loop that reads the values back relies
    // on the same numbering.
    for (std::size_t i = 0; i < values.size(); ++i) {
        SetCFGString(("k" + std::to_string(i)).c_str(), values[i].c_str(), &handle);
    }
    CloseCFGw(Store(), 0, &handle);
    WriteInts(kSection, {{"later", 1}}); // a second write keeps them as they are

    for (std::size_t i = 0; i < values.size(); ++i) {
        // The default differs from all the values, so a lost key is noticed even where the stored
        // text is empty.
        EXPECT_EQ(ReadString(kSection, ("k" + std::to_string(i)).c_str(), "default"), values[i])
            << "value " << i;
    }
}

TEST_F(StoreTest, FileReadsAsAPersonWouldWriteIt) {
    WriteInts(kSection, {{"X", 10}, {"Y", -20}});
    // The literal of "Hash" is split because a hex escape in C++ takes as many hex digits as
    // follow, so the "a" would otherwise become part of "\x1F".
    WriteStrings(kSection, {
                               {"format0", "%day%/%month%\\n\\r%tod%"},
                               {"IconFolder", "C:\\icons\\x86\\"},
                               {"Town", "\xCC\xEE\xF1\xEA\xE2\xE0"}, // Windows-1251
                               {"Utf8", "\xD0\x9C\xD0\xBE"},
                               {"Hash", "\x01\x1F"
                                        "a b "},
                               {"Lead", " x"},
                           });
    // Text stays readable where it can. A backslash is escaped only where it would read back as an
    // escape: the one before "x86" becomes \x5C, while those before "icons" and "n" stay. Bytes
    // that are not valid UTF-8 are written as \xNN, valid UTF-8 is kept. Control bytes are
    // escaped, as is a leading space, which a reader would skip; the space that ends "Hash" stays.
    EXPECT_EQ(ReadFile(Path()), "[Nimbora]\n"
                                "X=10\n"
                                "Y=-20\n"
                                "format0=%day%/%month%\\n\\r%tod%\n"
                                "IconFolder=C:\\icons\\x5Cx86\\\n"
                                "Town=\\xCC\\xEE\\xF1\\xEA\\xE2\\xE0\n"
                                "Utf8=\xD0\x9C\xD0\xBE\n"
                                "Hash=\\x01\\x1Fa b \n"
                                "Lead=\\x20x\n");
}

TEST_F(StoreTest, HandWrittenNumbersPointsAndRectangles) {
    // Each bad line has one thing wrong with it: too few or too many numbers, a part that is no
    // number, or one too large for an int.
    WriteFile(Path(), "[Nimbora]\n"
                      "i1= -3 \n"
                      "i2=12abc\n"
                      "i3=\n"
                      "i4=99999999999\n"
                      "i5=1.5\n"
                      "i6=0x10\n"
                      "p1=10,20\n"
                      "p2= -5 , 7 \n"
                      "p3=10\n"
                      "p4=10,20,30\n"
                      "p5=a,b\n"
                      "p6=1,99999999999\n"
                      "p7=10,\n"
                      "p8=\n"
                      "r1=60,25,179,89\n"
                      "r2=1,2,3\n"
                      "r3=1,2,3,4,5\n"
                      "r4=1,2,x,4\n"
                      "r5=-1, -2 ,-3,  -4\n");
    TCfgHandle handle{};
    OpenCFGr(Store(), &handle);
    FindSection(kSection, kSectionRead, &handle);

    // Spaces around a number are allowed, and the sign is kept.
    EXPECT_EQ(GetCFGInt("i1", 42, &handle), -3);
    // The whole value has to be a decimal int. "12abc" does not count as 12, "1.5" not as 1,
    // "0x10" is not read as hexadecimal, and 99999999999 is refused rather than clamped.
    for (const char* key : {"i2", "i3", "i4", "i5", "i6"}) {
        EXPECT_EQ(GetCFGInt(key, 42, &handle), 42) << key;
    }

    struct PointCase {
        const char* Key;
        POINT Expected;
    };
    // A point is taken whole or not at all. In p6 the 1 is valid but its partner is too large, so
    // x must stay 123 and not become 1.
    const POINT untouched{123, 456};
    for (const PointCase& c :
         {PointCase{"p1", {10, 20}}, PointCase{"p2", {-5, 7}}, PointCase{"p3", untouched},
          PointCase{"p4", untouched}, PointCase{"p5", untouched}, PointCase{"p6", untouched},
          PointCase{"p7", untouched}, PointCase{"p8", untouched}, PointCase{"absent", untouched}}) {
        // Starting afresh for each key keeps the 10 and 20 of p1 from passing as the result of a
        // later one.
        POINT point = untouched;
        GetCFGPoint(c.Key, &point, &handle);
        EXPECT_EQ(point.x, c.Expected.x) << c.Key;
        EXPECT_EQ(point.y, c.Expected.y) << c.Key;
    }

    struct RectCase {
        const char* Key;
        RECT Expected;
    };
    // The same rule holds for four numbers: r4 fails at its third, and p1, though a good point, is
    // too short for a rectangle.
    const RECT unchanged{1000, 2000, 3000, 4000};
    for (const RectCase& c :
         {RectCase{"r1", {60, 25, 179, 89}}, RectCase{"r2", unchanged}, RectCase{"r3", unchanged},
          RectCase{"r4", unchanged}, RectCase{"r5", {-1, -2, -3, -4}}, RectCase{"p1", unchanged}}) {
        RECT rect = unchanged;
        GetCFGRect(c.Key, &rect, &handle);
        EXPECT_EQ(std::memcmp(&rect, &c.Expected, sizeof rect), 0) << c.Key;
    }
    CloseCFGr(&handle);
}

// A value from the file and the record it should give. The fields stand in the order of the
// value's parts, which are separated by commas: face, size, style, character set, colour, effect
// and effect colour.
struct FontCase {
    const char* Value; // nullptr: no such key
    const char* Face;
    int PointSize;
    int Style;
    int CharSet;
    unsigned Color;
    int Effect;
    unsigned EffectColor;
};

TEST_F(StoreTest, FontsFromTheFileOrTheDefault) {
    // Expected for an absent key, and the source of the single fields that a shorter value leaves
    // out.
    const FontCase defaultFont{nullptr, "DejaVu Sans", 9, 0, 1, 0x000000, 0, 0x000000};
    // One bad part discards the whole value: "Arial,big" gives DejaVu Sans at 9 points, not Arial
    // at the default size.
    const auto fallback = [&](const char* value) {
        FontCase c = defaultFont;
        c.Value = value;
        return c;
    };
    // Empty or missing parts take the default's: "Arial,,,204,,2" keeps size 9 and sets character
    // set 204 and effect 2. The long face is cut to 31 characters. "Mono\x2C Bold" holds an
    // escaped comma, so the value must be split before escapes are decoded. A colour needs "#" and
    // six digits, so "#FF800" and "FF8000" are refused, and so is an eighth part.
    const FontCase cases[] = {
        defaultFont,
        {"Arial,12,117,204,#FF8000,1,#102030", "Arial", 12, 117, 204, 0xFF8000, 1, 0x102030},
        {"Arial,12", "Arial", 12, 0, 1, 0, 0, 0},
        {"Arial,,,204,,2", "Arial", 9, 0, 204, 0, 2, 0},
        {",14", "DejaVu Sans", 14, 0, 1, 0, 0, 0},
        {"Times New Roman , 10 , 100 , 0 , #ffffff , 1 , #00FF00 ", "Times New Roman", 10, 100, 0,
         0xFFFFFF, 1, 0x00FF00},
        {"A face name that is longer than its record holds,10", "A face name that is longer than",
         10, 0, 1, 0, 0, 0},
        {"\xCF\xF0\xE8\xEC\xE5\xF0,10", "\xCF\xF0\xE8\xEC\xE5\xF0", 10, 0, 1, 0, 0, 0},
        {"Mono\\x2C Bold,8", "Mono, Bold", 8, 0, 1, 0, 0, 0},
        fallback("Arial,12,0,1,#FF800,0,#000000"),
        fallback("Arial,12,0,1,FF8000,0,#000000"),
        fallback("Arial,12,0,1,#FF8000,0,#000000,extra"),
        fallback("Arial,big"),
        fallback("Arial,99999999999"),
    };
    std::string file = "[Nimbora]\n";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The first case has no value and gets no line, so f0 is the absent key. Numbers are not
        // closed up, which keeps f1 matched to the second case when reading.
        if (cases[i].Value != nullptr) {
            file += "f" + std::to_string(i) + "=" + cases[i].Value + "\n";
        }
    }
    WriteFile(Path(), file);

    TCfgHandle handle{};
    OpenCFGr(Store(), &handle);
    FindSection(kSection, kSectionRead, &handle);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const FontCase& c = cases[i];
        TCfgFont font;
        // The 0xAB filling exposes a field that the call leaves alone: it would hold 0xABABABAB
        // instead of the expected number. It also gives the font handle a known content to be
        // compared afterwards.
        std::memset(&font, 0xAB, sizeof font);
        const HFONT handleBefore = font.FontHandle;
        GetCFGFontEx(("f" + std::to_string(i)).c_str(), &font, &handle);
        const std::string caseName = c.Value == nullptr ? "(absent)" : c.Value;
        EXPECT_STREQ(font.FaceName, c.Face) << caseName;
        // Every byte is set but the font handle's, the face's unused ones to zero.
        for (std::size_t b = std::strlen(c.Face); b < sizeof font.FaceName; ++b) {
            EXPECT_EQ(font.FaceName[b], '\0') << caseName;
        }
        EXPECT_EQ(font.PointSize, c.PointSize) << caseName;
        EXPECT_EQ(font.Style, c.Style) << caseName;
        EXPECT_EQ(font.CharSet, c.CharSet) << caseName;
        EXPECT_EQ(font.Color, c.Color) << caseName;
        EXPECT_EQ(font.Effect, c.Effect) << caseName;
        EXPECT_EQ(font.EffectColor, c.EffectColor) << caseName;
        EXPECT_EQ(font.FontHandle, handleBefore) << caseName;
        EXPECT_EQ(font.Reserved1, 0) << caseName;
        EXPECT_EQ(font.Reserved2[11], 0) << caseName;
    }
    CloseCFGr(&handle);
}

TEST_F(StoreTest, ColoursAreRedGreenBlueAndSwapRBGivesTheDrawingOrder) {
    // Pure red and pure blue sit at opposite ends of the number, so two channels exchanged while
    // reading could not go unnoticed.
    WriteFile(Path(), "[Nimbora]\nred=Arial,9,0,1,#FF0000,1,#0000FF\n");
    TCfgHandle handle{};
    OpenCFGr(Store(), &handle);
    FindSection(kSection, kSectionRead, &handle);
    TCfgFont font{};
    GetCFGFontEx("red", &font, &handle);
    CloseCFGr(&handle);
    EXPECT_EQ(font.Color, 0x00FF0000u);
    EXPECT_EQ(font.EffectColor, 0x000000FFu);
    // Drawing order 0x00BBGGRR: red in the lowest byte.
    EXPECT_EQ(SwapRB(font.Color), 0x000000FFu);
    // Swapping works the same the other way: blue moves from the lowest byte to the third.
    EXPECT_EQ(SwapRB(font.EffectColor), 0x00FF0000u);
}

TEST_F(StoreTest, ValuesBelongToTheirSection) {
    // Both sections use the same key, so a lookup that ignores the section would return the same
    // number twice.
    WriteInts("A", {{"X", 1}});
    WriteInts("B", {{"X", 2}});
    EXPECT_EQ(ReadInt("A", "X", 0), 1);
    EXPECT_EQ(ReadInt("B", "X", 0), 2);
    // A section that does not exist reads like a missing key and gives the default.
    EXPECT_EQ(ReadInt("C", "X", 0), 0);

    TCfgHandle handle{};
    OpenCFGr(Store(), &handle);
    EXPECT_EQ(GetCFGInt("X", -1, &handle), -1) << "no section selected yet";
    // B is found first and A second, so a result of 2 would mean that the earlier choice had
    // stuck.
    FindSection("B", kSectionRead, &handle);
    FindSection("A", kSectionRead, &handle);
    EXPECT_EQ(GetCFGInt("X", -1, &handle), 1) << "the last section found counts";
    CloseCFGr(&handle);
}

} // namespace
} // namespace nimbora::test
