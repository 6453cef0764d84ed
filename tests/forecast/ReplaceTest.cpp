/*
 * Runs each text through ReplaceFirst and ReplaceAll side by side, covering overlapping matches,
 * empty arguments and replacements that contain the pattern.
 */
#include "forecast/sparfunc.h"

#include <gtest/gtest.h>

namespace nimbora {
namespace {

TEST(Replace, FirstAndAllOccurrences) {
    struct Case {
        const char* Text;
        const char* Pattern;
        const char* Replacement;
        const char* First;
        const char* All;
    };
    // The search goes from left to right and continues after each match: in "aaa" the first "aa"
    // is used up and the single "a" left over cannot match. An empty pattern matches nowhere.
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
        EXPECT_EQ(ReplaceFirst(c.Text, c.Pattern, c.Replacement), c.First) << c.Text;
        EXPECT_EQ(ReplaceAll(c.Text, c.Pattern, c.Replacement), c.All) << c.Text;
    }
}

} // namespace
} // namespace nimbora
