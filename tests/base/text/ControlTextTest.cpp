#include "base/text/ControlText.h"

#include <gtest/gtest.h>
#include <string>

namespace nimbora::text {
namespace {

using namespace std::string_literals;

// What a terminal would take as a command never passes; letters, tab and line feed do. The
// two policies differ only in the stray high bytes.
TEST(ControlText, EscapesEveryControlAndStrayBytesByPolicy) {
    struct Case {
        std::string Bytes;
        std::string KeepLetters;
        std::string EscapeAll;
    };
    const Case cases[] = {
        {"a\tb\nc\\x41", "a\tb\nc\\x41", "a\tb\nc\\x41"},
        {"\x1B[2J\a\r\x7F"s, "\\x1B[2J\\x07\\x0D\\x7F", "\\x1B[2J\\x07\\x0D\\x7F"},
        {"\0"s, "\\x00", "\\x00"},
        {"Москва °C", "Москва °C", "Москва °C"},
        {"\xC2\x9B"
         "1m",
         "\\xC2\\x9B1m", "\\xC2\\x9B1m"}, // CSI as UTF-8 C1
        {"\x9B"
         "1m",
         "\\x9B1m", "\\x9B1m"},                               // CSI to an 8-bit terminal
        {"\xCC\xEE\xF1", "\xCC\xEE\xF1", "\\xCC\\xEE\\xF1"},  // Windows-1251 letters
        {"\xED\xA0\x80", "\xED\xA0\\x80", "\\xED\\xA0\\x80"}, // a surrogate is no UTF-8
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeControls(c.Bytes, StrayHighBytes::KeepLetters), c.KeepLetters)
            << c.KeepLetters;
        EXPECT_EQ(EscapeControls(c.Bytes, StrayHighBytes::Escape), c.EscapeAll) << c.EscapeAll;
    }
}

} // namespace
} // namespace nimbora::text
