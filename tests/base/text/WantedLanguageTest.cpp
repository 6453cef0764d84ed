// The most wanted language of a header: weights, ties, blanks and junk.

#include "base/text/WantedLanguage.h"

#include <gtest/gtest.h>

namespace nimbora::test {
namespace {

TEST(WantedLanguage, TheHighestWeightWinsAndTheFirstOfEqualOnes) {
    const struct {
        const char* Header;
        const char* Wanted;
    } cases[] = {
        {"", ""},
        {"ru", "ru"},
        {" en-US , en;q=0.9", "en-US"},
        {"de;q=0.5, ru-RU;q=0.8, en;q=0.7", "ru-RU"},
        {"fr, de", "fr"},              // equal weights: the first
        {"fr;q=junk, de;q=0.1", "de"}, // a weight that is no number counts as 0
        {",,; q=1,  ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::MostWantedLanguage(c.Header), c.Wanted) << c.Header;
    }
}

} // namespace
} // namespace nimbora::test
