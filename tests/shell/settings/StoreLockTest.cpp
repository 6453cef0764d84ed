// The writers' lock of a store held by a program that does not let go: a second writer gives
// up within its bound and names the holder; once it is free, the next one takes it.

#include "shell/store/StoreLock.h"
#include "tests/support/TempFolder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

TEST(StoreLock, AStuckHolderIsWaitedForWithinTheBoundAndNamed) {
    TempFolder folder;
    const std::string store = folder.File("config/plugin.ini");
    std::optional<StoreLock> stuck(std::in_place, store);
    ASSERT_TRUE(stuck->Held()) << stuck->Problem();

    const auto start = std::chrono::steady_clock::now();
    const StoreLock waiting(store, 200);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(waiting.Held());
    EXPECT_EQ(waiting.Problem(), "another program (process " + std::to_string(::getpid()) +
                                     ") has held it for 200 ms");
    EXPECT_GE(waited, std::chrono::milliseconds(200));
    EXPECT_LT(waited, std::chrono::seconds(5));

    stuck.reset();
    EXPECT_TRUE(StoreLock(store, 200).Held());
}

} // namespace
} // namespace nimbora::test
