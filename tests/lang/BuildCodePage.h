#pragma once
// The code page of the build under test (NIMBORA_LANG_RU 1 or 0), and UTF-8 text brought
// into a code page by the C library, independently of the text unit's own transcoding.
//
// Threads: any thread; a text that has no form in the code page fails the running test.

#include "tests/lang/Iconv.h"

#include <gtest/gtest.h>
#include <string>

namespace nimbora::test {

#if NIMBORA_LANG_RU
constexpr const char* kCodePage = "CP1251";
#else
constexpr const char* kCodePage = "CP1252";
#endif

inline std::string InCodePage(const std::string& utf8, const char* codePage = kCodePage) {
    const auto bytes = Iconv(utf8, "UTF-8", codePage);
    if (!bytes) {
        ADD_FAILURE() << utf8 << " has no form in " << codePage;
        return {};
    }
    return *bytes;
}

} // namespace nimbora::test
