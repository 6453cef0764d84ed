/*
 * Scrambles nearly every nonzero byte value in one string and checks that a second pass restores
 * it.
 */
#include "base/store/StoreContract.h"

#include <gtest/gtest.h>
#include <string>

namespace nimbora {
namespace {

TEST(StoreContract, IsItsOwnInverseAndNeverMakesAZero) {
    std::string all;
    for (int b = 1; b < 256; ++b) {
        // The scramble byte itself is left out, so the no-zero check says nothing about it.
        if (b != store::kScrambleByte) {
            all += static_cast<char>(b);
        }
    }
    const std::string scrambled = store::ScramblePassword(all);
    EXPECT_EQ(scrambled.size(), all.size());
    EXPECT_EQ(scrambled.find('\0'), std::string::npos);
    EXPECT_NE(scrambled, all);
    EXPECT_EQ(store::ScramblePassword(scrambled), all);
    EXPECT_LT(store::kScrambleByte, 0x20); // a control character
}

} // namespace
} // namespace nimbora
