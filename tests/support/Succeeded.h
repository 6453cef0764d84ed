#pragma once
// A check of a base::Result that names the failure's message when it fails:
// ASSERT_TRUE(Succeeded(editor.Apply())).
//
// Threads: any; it only reads the result it is given.

#include "base/result/Result.h"

#include <gtest/gtest.h>

namespace nimbora::test {

template <typename T, typename K>
::testing::AssertionResult Succeeded(const base::Result<T, K>& result) {
    if (result) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "failed: " << result.Error();
}

} // namespace nimbora::test
