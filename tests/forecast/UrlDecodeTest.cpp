/*
 * Two tables drive UrlDecode: one holds inputs with the bytes they decode to, the other bad
 * escapes with the exact text of the UrlDecodeError each must throw.
 */
#include "forecast/UrlDecode.h"

#include <gtest/gtest.h>

namespace nimbora {
namespace {

using namespace std::string_literals;

TEST(UrlDecode, DecodesEscapes) {
    struct Case {
        std::string text;
        std::string decoded;
    };
    // A %% pair is consumed together, so %%41 gives %41 and not a decoded letter. The s suffix
    // keeps what follows an embedded byte 0, which a plain literal would lose.
    const Case cases[] = {
        {"New+York", "New York"}, {"A%41", "AA"},
        {"100%%", "100%"},        {"%%41", "%41"},
        {"%e9t%E9", "\xe9t\xe9"}, {"%CC%EE%F1%EA%E2%E0", "\xcc\xee\xf1\xea\xe2\xe0"},
        {"+%2B+", " + "},         {"a%00b", "a\0b"s},
        {"stop\0%zz"s, "stop"}, // reading ends at the first byte 0
        {"\xff\x80", "\xff\x80"}, {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UrlDecode(c.text), c.decoded) << c.text;
    }
}

TEST(UrlDecode, FailsAtTheFirstBadEscapeWithItsPosition) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Positions count from 1 and point at the per cent sign: in Town%4 it is the fifth character.
    // The literal with a byte 0 is split because \041 would be read as one octal escape.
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
            UrlDecode(c.text);
            // Reached only when nothing was thrown; it does not end the loop, so the remaining
            // rows still run.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const UrlDecodeError& e) {
            EXPECT_EQ(e.what(), c.message) << c.text;
        }
    }
}

} // namespace
} // namespace nimbora
