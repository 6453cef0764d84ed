#include "base/result/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nimbora::base {
namespace {

enum class Why { Late, Large };

Result<int> Half(int n) {
    if (n % 2 != 0) {
        return Fail(std::to_string(n) + " is odd");
    }
    return n / 2;
}

// A failure handed on keeps its kind and message; a success goes on with its value.
Result<std::string, Why> Described(Result<int, Why> number) {
    if (!number) {
        return std::move(number).Failed();
    }
    return "got " + std::to_string(number.Value());
}

TEST(Result, ASuccessHoldsItsValueAndAFailureItsMessageAndKind) {
    const Result<int> even = Half(8);
    ASSERT_TRUE(even);
    EXPECT_EQ(even.Value(), 4);
    const Result<int> odd = Half(7);
    ASSERT_FALSE(odd.Ok());
    EXPECT_EQ(odd.Error(), "7 is odd");

    // What a value says is no verdict: a false, an empty text or a null are successes.
    const Result<bool> no = false;
    EXPECT_TRUE(no.Ok());
    EXPECT_FALSE(no.Value());
    const Result<std::string> empty = std::string();
    EXPECT_TRUE(empty.Ok());
    const Result<void*> null = static_cast<void*>(nullptr);
    EXPECT_TRUE(null.Ok());

    const Result<std::string, Why> late = Described(Fail(Why::Late, "no answer within 5 s"));
    ASSERT_FALSE(late);
    EXPECT_EQ(late.Kind(), Why::Late);
    EXPECT_EQ(late.Error(), "no answer within 5 s");
    EXPECT_EQ(Described(3).Value(), "got 3");

    const Result<void> done;
    EXPECT_TRUE(done);
    const Result<void, Why> refused = Fail(Why::Large, "larger than 1000 bytes");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Kind(), Why::Large);
    EXPECT_EQ(refused.Error(), "larger than 1000 bytes");
}

TEST(Result, ACopiedOrMovedResultKeepsItsSideAndAMoveOnlyValueComesOutWhole) {
    Result<std::vector<int>> numbers = std::vector<int>{1, 2, 3};
    const std::vector<int> taken = std::move(numbers).Value();
    EXPECT_EQ(taken, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(numbers.Ok()); // a moved-from value, still a success

    Result<int> failed = Fail("the store cannot be read");
    Result<int> moved = std::move(failed);
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.Error(), "the store cannot be read");
    EXPECT_FALSE(failed.Ok()); // a moved-from message, still a failure

    Result<std::unique_ptr<int>> owned = std::make_unique<int>(5);
    std::unique_ptr<int> out = std::move(owned).Value();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(*out, 5);

    // A copy keeps the side, also where the value could be made from the result itself.
    Result<bool> refusal = Fail("refused");
    const Result<bool> copied = refusal;
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.Error(), "refused");
    const Result<bool> yes = true;
    Result<bool> copiedYes = yes;
    EXPECT_TRUE(copiedYes.Value());
    copiedYes = refusal;
    EXPECT_FALSE(copiedYes);

    // Assigning replaces the side as well as the content.
    Result<void> step;
    step = Fail("first");
    ASSERT_FALSE(step);
    step = Result<void>();
    EXPECT_TRUE(step);
}

TEST(ResultDeathTest, AskingTheWrongSideAbortsInEveryBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH((void)Half(3).Value(), "Result: Value\\(\\) of a failure");
    EXPECT_DEATH((void)Half(4).Error(), "Result: Error\\(\\) or Kind\\(\\) of a success");
    EXPECT_DEATH((void)Result<void>().Error(), "Result: Error\\(\\) or Kind\\(\\) of a success");
    const Result<int, Why> four = 4;
    EXPECT_DEATH((void)four.Kind(), "Result: Error\\(\\) or Kind\\(\\) of a success");
}

} // namespace
} // namespace nimbora::base
