/*
 * Pins down how single tags and attributes are read, including what comes out of broken markup.
 * Tables with hand-written results come first, for attribute text, numbers and element extraction;
 * generated texts then compare the reader with the literal version. The attribute table is run
 * against both, so the literal version is itself tied to known answers before the random tests
 * rely on it. Seeds are fixed, which makes a failing text come back on the next run.
 */
#include "forecast/AttrInt.h"
#include "forecast/ParseForecasts.h"
#include "forecast/simpleXML.h"
#include "tests/forecast/LiteralTagReader.h"

#include <climits>
#include <gtest/gtest.h>
#include <random>

namespace nimbora {
namespace {

TEST(GetTagAttr, FollowsTheSearchRules) {
    struct Case {
        const char* Text;
        const char* Tag;
        const char* Attribute;
        const char* Value;
    };
    // Where the attribute is not matched, the result is whatever stands between the dropped
    // characters and the next quote. For x = "1" two characters, "<A", go and " x = " is returned;
    // with single quotes there is no double quote to stop at, so the result is empty.
    const Case cases[] = {
        {R"(<A x="1" y="22"/>)", "A", "y", "22"},
        {R"(<A x="1"></A>)", "A", "x", "1"},
        {R"(<B x="9"/><A x="1"/>)", "A", "x", "1"},
        // A missing attribute: length(attribute) + 1 characters go, then up to a quote.
        {R"(<A x="1" y="2"/>)", "A", "zz", "x="},
        {R"(<TOWN index="27612"><X/></TOWN>)", "TOWN", "sname", "index="},
        // A missing tag searches the text cut at the first "/>".
        {R"(<B x="9"/><C x="1"/>)", "A", "x", "9"},
        // The opening search matches a longer name; the closing one must match exactly.
        {R"(<TOWNS sname="a"/>)", "TOWN", "sname", "a"},
        {R"(<A x="1"></AB><A x="2"/>)", "A", "x", "1"},
        {R"(<a x="1"/><A x="2"/>)", "A", "x", "2"},
        // The cut keeps the last character of the text: it closes the value here...
        {R"(<A b="xyz/>tail")", "A", "b", "xyz"},
        // ...and completes the attribute's opening here, leaving nothing.
        {R"(<A b=/>"c")", "A", "b", ""},
        // "day" is found inside "weekday" when it comes first.
        {R"(<F weekday="6" day="18"/>)", "F", "day", "6"},
        {R"(<A x = "1"/>)", "A", "x", " x = "},
        {R"(<A x='1'/>)", "A", "x", ""},
        {R"(<A x="1)", "A", "x", ""},
        {"", "A", "x", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetTagAttr(c.Text, c.Tag, c.Attribute), c.Value)
            << c.Text << " " << c.Tag << " " << c.Attribute;
        EXPECT_EQ(literal::GetTagAttr(c.Text, c.Tag, c.Attribute), c.Value) << c.Text;
    }
}

TEST(AttrTextToInt, AcceptsDecimalAndHexadecimalOnly) {
    struct Case {
        const char* Text;
        std::int32_t Value;
    };
    // Decimal text must fit a signed 32-bit number, so 2147483648 is refused. Hexadecimal text may
    // use all 32 bits and is taken as the bit pattern, so $80000000 is INT_MIN and $FFFFFFFE is
    // -2, while a ninth significant digit is refused. Only blanks may come before the number, not
    // a tab.
    const Case cases[] = {
        {"12", 12},
        {" 12", 12},
        {"   0", 0},
        {"+7", 7},
        {"-3", -3},
        {"007", 7},
        {"-0", 0},
        {"999999999", 999999999},
        {"-999999999", -999999999},
        {"1234567890", 1234567890},
        {"-0000000012", -12},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"$1F", 31},
        {"x1f", 31},
        {"X1F", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-$10", -16},
        {"+0x10", 16},
        {"$0000000001", 1},
        {"$7FFFFFFF", INT_MAX},
        {"$80000000", INT_MIN},
        {"$FFFFFFFE", -2},
        // Everything else is -1.
        {"", -1},
        {" ", -1},
        {"12 ", -1},
        {"12abc", -1},
        {"1 2", -1},
        {"\t5", -1},
        {"- 5", -1},
        {"+-5", -1},
        {"+", -1},
        {"2147483648", -1},
        {"-2147483649", -1},
        {"99999999999999999999", -1},
        {"$", -1},
        {"0x", -1},
        {"$G", -1},
        {"$-1", -1},
        {"0x0x1", -1},
        {"$100000000", -1},
        {"1e3", -1},
        {"12\xd9", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AttrTextToInt(c.Text), c.Value) << '"' << c.Text << '"';
        // The fast variant must agree on every row, including the refused ones.
        EXPECT_EQ(AttrTextToIntFast(c.Text), c.Value) << '"' << c.Text << '"';
    }
    // The explicit length 3 keeps the zero byte and the digit after it in the view. The literal is
    // split because "\02" would be read as a single octal escape.
    EXPECT_EQ(AttrTextToInt(std::string_view("1\0"
                                             "2",
                                             3)),
              -1);
}

TEST(GetTagAttrInt, ReadsTheValueOfTheAttribute) {
    EXPECT_EQ(GetTagAttrInt(R"(<W min="3" max="-5"/>)", "W", "max"), -5);
    // The attribute is missing, so 4 + 1 = 5 characters go and "n=" is left before the next quote,
    // which is no number.
    EXPECT_EQ(GetTagAttrInt(R"(<W min="3" max="-5"/>)", "W", "gust"), -1);
    EXPECT_EQ(GetTagAttrInt(R"(<W max="$A"></W>)", "W", "max"), 10);
}

TEST(ExtractTag, CopiesAndRemovesByThePositionArithmetic) {
    struct Case {
        const char* Source;
        const char* Tag;
        const char* Result;
        const char* SourceAfterRemove;
    };
    // The count is the closing position plus the tag length plus 3, minus the opening position. In
    // "a<TAG>bc" that is 0 + 3 + 3 - 2 = 4, giving "<TAG"; in "xxxxx<T>abc" it is 0 + 1 + 3 - 6 =
    // -2, giving nothing.
    const Case cases[] = {
        {"ab<T>x</T>cd", "T", "<T>x</T>", "abcd"},
        {"<T>1</T><T>2</T>", "T", "<T>1</T>", "<T>2</T>"},
        // Neither present: the first length(tag) + 3 characters, nothing removed.
        {"abcdefghij", "TOWN", "abcdefg", "abcdefghij"},
        // Only the closing tag: from the start through one character past its ">".
        {"xy</T>zw", "T", "xy</T>z", "xy</T>zw"},
        // Only the opening text: from there up to position length(tag) + 2.
        {"<T>abc", "T", "<T>", "abc"},
        {"a<TAG>bc", "TAG", "<TAG", "a>bc"},
        {"xxxxx<T>abc", "T", "", "xxxxx<T>abc"},
        // Closing before opening: nothing.
        {"</T><T>", "T", "", "</T><T>"},
        // An element closed by "/>" is never found whole.
        {R"(<T a="1"/>rest)", "T", "<T ", R"(a="1"/>rest)"},
        {"<TS>a</T>", "T", "<TS>a</T>", ""},
        {"", "T", "", ""},
    };
    for (const Case& c : cases) {
        std::string kept = c.Source;
        EXPECT_EQ(ExtractTag(kept, c.Tag, false), c.Result) << c.Source;
        EXPECT_EQ(kept, c.Source);
        std::string cut = c.Source;
        EXPECT_EQ(ExtractTag(cut, c.Tag, true), c.Result) << c.Source;
        // The source is checked as well as the result, since some rows return text without
        // removing it.
        EXPECT_EQ(cut, c.SourceAfterRemove) << c.Source;
    }
}

// Random texts over the characters the rules react to, against the step-by-step oracle:
// the reader works on views and locates each element once, which must not change results.
class RandomMarkup {
public:
    explicit RandomMarkup(unsigned seed) : rng_(seed) {}
    std::string Text(std::size_t maxPieces) {
        // Whole fragments such as "</A>" and x=" are mixed with single characters, so that tags
        // and attributes turn up often enough to reach the deeper steps.
        static const char* const pieces[] = {
            "<",  ">",  "/",    "\"", "=",    " ",     "A",   "B",    "x",  "1", "-",  "$",
            "A ", "<A", "</A>", "/>", "x=\"", "\"1\"", "<AB", "</B>", "12", "F", "ax",
        };
        // The bounds are inclusive, so empty texts occur too.
        std::uniform_int_distribution<std::size_t> count(0, maxPieces);
        std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
        std::string text;
        for (std::size_t n = count(rng_); n > 0; --n) {
            text += pieces[pick(rng_)];
        }
        return text;
    }
    std::string Name() {
        // The empty name is intended: it turns the searches into ones for "<", "</>" or a bare
        // equals sign and quote. "AB" and "ax" overlap with the shorter names and exercise prefix
        // and suffix matches.
        static const char* const names[] = {"A", "B", "x", "AB", "", "ax", "1"};
        return names[std::uniform_int_distribution<std::size_t>(0, std::size(names) - 1)(rng_)];
    }

private:
    std::mt19937 rng_;
};

TEST(TagReader, AgreesWithTheLiteralStepsOnRandomText) {
    RandomMarkup gen(20261218);
    for (int i = 0; i < 10000; ++i) {
        const std::string text = gen.Text(14);
        const std::string tag = gen.Name();
        const std::string attr = gen.Name();
        ASSERT_EQ(GetTagAttr(text, tag, attr), literal::GetTagAttr(text, tag, attr))
            << "text " << text << " tag " << tag << " attr " << attr;
        std::string a = text;
        std::string b = text;
        const bool remove = i % 2 == 0;
        ASSERT_EQ(ExtractTag(a, tag, remove), literal::ExtractTag(b, tag, remove)) << text;
        // Equal results are not enough: both versions must also leave the same source, whether or
        // not removal was asked for.
        ASSERT_EQ(a, b) << text;
    }
}

TEST(TagReader, PeriodAgreesWithTheLiteralStepsOnRandomText) {
    RandomMarkup gen(7);
    // The fragments are deliberately incomplete, so elements run into each other, lack an end or
    // take an attribute from a neighbour. The first one puts weekday after day, so the plain case
    // is covered as well.
    const char* const elements[] = {"<FORECAST day=\"1\" weekday=\"2\" tod=\"2\"",
                                    "<PHENOMENA",
                                    "<PRESSURE",
                                    "<TEMPERATURE",
                                    "<WIND",
                                    "<RELWET",
                                    "</FORECAST>",
                                    "</WIND>",
                                    " max=\"",
                                    " min=\"3\"",
                                    " precipitation=\"",
                                    " cloudiness=\"2\"",
                                    "/>"};
    std::mt19937 rng(99);
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        for (int n = static_cast<int>(rng() % 12); n > 0; --n) {
            // About one piece in three is random markup and the others are period fragments, which
            // keeps the element names frequent while still breaking the structure around them.
            text += rng() % 3 == 0 ? gen.Text(3) : elements[rng() % std::size(elements)];
        }
        TForecast fast;
        TForecast slow;
        ParsePeriod(text, fast);
        literal::ParsePeriod(text, slow);
        // This compares all fields, including the icon and condition derived from the values read.
        ASSERT_EQ(fast, slow) << text;
    }
}

} // namespace
} // namespace nimbora
