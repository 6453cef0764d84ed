#include "forecast/FindBytes.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace nimbora {
namespace {

// Against the standard search, over lengths that put matches on both sides of the
// sixteen-byte blocks and at the very end of the text.
TEST(FindBytes, AgreesWithTheStandardSearch) {
    std::mt19937 rng(1218);
    const std::string alphabet = "ab<\"\0\xff";
    for (int i = 0; i < 40000; ++i) {
        std::string haystack(rng() % 80, ' ');
        std::string needle(rng() % 6, ' ');
        for (char& c : haystack) {
            c = alphabet[rng() % alphabet.size()];
        }
        for (char& c : needle) {
            c = alphabet[rng() % 3];
        }
        if (i % 4 == 0 && needle.size() <= haystack.size()) { // plant one near the end
            haystack.replace(haystack.size() - needle.size() -
                                 rng() % 2 * (haystack.size() > needle.size()),
                             needle.size(), needle);
        }
        ASSERT_EQ(FindBytes(haystack, needle), std::string_view(haystack).find(needle))
            << haystack << " / " << needle;
    }
}

TEST(FindBytes, ReadsNothingPastTheText) {
    // The text ends right before bytes that would complete the pattern.
    const std::string buffer = std::string(47, 'x') + "</TOWN>";
    for (std::size_t len = 40; len < buffer.size(); ++len) {
        const std::string_view text(buffer.data(), len);
        EXPECT_EQ(FindBytes(text, "</TOWN>"), std::string_view::npos) << len;
    }
    EXPECT_EQ(FindBytes(buffer, "</TOWN>"), 47u);
}

} // namespace
} // namespace nimbora
