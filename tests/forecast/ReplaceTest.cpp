#include "forecast/sparfunc.h"

#include <gtest/gtest.h>

namespace nimbora {
namespace {

TEST(Replace, FirstAndAllOccurrences) {
    struct Case {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* first;
        const char* all;
    };
    const Case cases[] = {
        {"a-b-c", "-", "+", "a+b-c", "a+b+c"},
        {"aaa", "aa", "X", "Xa", "Xa"},
        // Text a replacement brings in is not searched again.
        {"%t% %t%", "%t%", "<%t%>", "<%t%> %t%", "<%t%> <%t%>"},
        {"abab", "ab", "", "ab", ""},
        {"Day", "day", "x", "Day", "Day"}, // case matters
        {"text", "", "x", "text", "text"},
        {"", "a", "x", "", ""},
        {"abc", "abcd", "x", "abc", "abc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplaceFirst(c.text, c.pattern, c.replacement), c.first) << c.text;
        EXPECT_EQ(ReplaceAll(c.text, c.pattern, c.replacement), c.all) << c.text;
    }
}

} // namespace
} // namespace nimbora
