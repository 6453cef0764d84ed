/*
 * Checks URL encoding and decoding by tables of input and expected output. Encoding is tried with
 * both ways of writing a blank and with characters to keep, then run back through the decoder.
 * Decoding is tried on good escapes first, then on bad ones, where UrlDecode must throw
 * UrlDecodeError with an exact message.
 */
#include "base/text/UrlText.h"

#include <gtest/gtest.h>

namespace nimbora::text {
namespace {

using namespace std::string_literals;

// The feed's names (blanks as "+") and the providers' query values (blanks escaped, "/"
// kept), and every byte comes back through the decoder.
TEST(UrlText, EncodesFormsAndQueriesAndDecodesThemBack) {
    struct Case {
        std::string Bytes;
        text::Blank Blank;
        std::string_view Keep;
        std::string Encoded;
    };
    const Case cases[] = {
        {"Saint Petersburg-1.x~_%+&\"\xCC", Blank::Plus, "",
         "Saint+Petersburg-1.x~_%25%2B%26%22%CC"},
        {"Europe/Oslo ok", Blank::Escaped, "/", "Europe/Oslo%20ok"},
        {"a/b", Blank::Plus, "", "a%2Fb"},
        {"\0\x7F\xFF"s, Blank::Plus, "", "%00%7F%FF"},
        {"", Blank::Escaped, "/", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UrlEncode(c.Bytes, c.Blank, c.Keep), c.Encoded) << c.Encoded;
    }
    std::string all;
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(UrlDecode(UrlEncode(all, Blank::Plus)), all);
    EXPECT_EQ(UrlDecode(UrlEncode(all, Blank::Escaped, "/")), all);
}

TEST(UrlText, DecodesEscapes) {
    struct Case {
        std::string Text;
        std::string Decoded;
    };
    // A doubled percent sign stands for one, and reading goes on after the pair: %%41 gives %41,
    // not %A. An escaped zero, as in a%00b, is data, while a raw zero byte ends the text.
    const Case cases[] = {
        {"New+York", "New York"}, {"A%41", "AA"},
        {"100%%", "100%"},        {"%%41", "%41"},
        {"%e9t%E9", "\xe9t\xe9"}, {"%CC%EE%F1%EA%E2%E0", "\xcc\xee\xf1\xea\xe2\xe0"},
        {"+%2B+", " + "},         {"a%00b", "a\0b"s},
        {"stop\0%zz"s, "stop"}, // reading ends at the first byte 0
        {"\xff\x80", "\xff\x80"}, {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UrlDecode(c.Text), c.Decoded) << c.Text;
    }
}

TEST(UrlText, FailsAtTheFirstBadEscapeWithItsPosition) {
    struct Case {
        std::string Text;
        std::string Message;
    };
    // Positions count from 1 and name the percent sign: in Town%4 it is the fifth character. In
    // %%%+1 the first two signs are a good pair, so the error is at 3. A raw zero byte cuts the
    // escape short, whatever follows it.
    const Case cases[] = {
        {"Town%4", "Error decoding URL style (%XX) encoded string at position 5"},
        {"%", "Error decoding URL style (%XX) encoded string at position 1"},
        {"ab%4\0"
         "41"s,
         "Error decoding URL style (%XX) encoded string at position 3"},
        {"%G1", "Invalid URL encoded character (%G1) at position 1"},
        {"x%4G%G1", "Invalid URL encoded character (%4G) at position 2"},
        {"%4%", "Invalid URL encoded character (%4%) at position 1"},
        {"%%%+1", "Invalid URL encoded character (%+1) at position 3"},
        {"%41%", "Error decoding URL style (%XX) encoded string at position 4"},
    };
    for (const Case& c : cases) {
        try {
            UrlDecode(c.Text);
            ADD_FAILURE() << "no error for " << c.Text;
        } catch (const UrlDecodeError& e) {
            EXPECT_EQ(e.what(), c.Message) << c.Text;
        }
    }
}

} // namespace
} // namespace nimbora::text
