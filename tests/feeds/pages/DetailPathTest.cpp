// Which page a request path names: the five forms the plug-in writes, in both languages, and
// nothing else.

#include "feeds/pages/DetailPath.h"

#include <gtest/gtest.h>

namespace nimbora::feeds {
namespace {

// Checks both directions: the path is parsed into its parts, and DetailPathOf must then write the
// very same path from them. The town numbers include both ends of the accepted range, 1 and
// 2147483647.
TEST(DetailPath, ReadsEachFormTheTemplatesWrite) {
    const struct {
        const char* Path;
        DetailKind Kind;
        PageLanguage Language;
        std::int64_t Town;
    } cases[] = {
        {"/en/e524901.htm", DetailKind::Compact, PageLanguage::English, 524901},
        {"/ru/towns/524901.htm", DetailKind::Town, PageLanguage::Russian, 524901},
        {"/en/towns5/1.htm", DetailKind::FiveDays, PageLanguage::English, 1},
        {"/ru/towns7/2147483647.htm", DetailKind::SevenDays, PageLanguage::Russian, 2147483647},
        {"/ru/mtowns/498817.htm", DetailKind::Mobile, PageLanguage::Russian, 498817},
    };
    for (const auto& c : cases) {
        const auto request = ParseDetailPath(c.Path);
        ASSERT_TRUE(request) << c.Path;
        EXPECT_EQ(request->Kind, c.Kind) << c.Path;
        EXPECT_EQ(request->Language, c.Language) << c.Path;
        EXPECT_EQ(request->TownId, c.Town) << c.Path;
        EXPECT_EQ(DetailPathOf(*request), c.Path);
    }
}

// Mostly near misses of valid paths. "01" and "+1" would give one page several addresses,
// 2147483648 is one above the highest town number, and the number with twenty digits overflows
// even 64 bits. Nothing is decoded or normalised first, so "%31" does not count as "1" and ".." is
// not resolved. A query, a fragment or a final newline also spoils the match.
TEST(DetailPath, RefusesEverythingElse) {
    for (const char* path : {
             "",
             "/",
             "/en/",
             "/towns/524901.htm",
             "/de/towns/524901.htm",
             "/EN/towns/1.htm",
             "/en/towns/0.htm",
             "/en/towns/01.htm",
             "/en/towns/-1.htm",
             "/en/towns/+1.htm",
             "/en/towns/2147483648.htm",
             "/en/towns/99999999999999999999.htm",
             "/en/towns/1a.htm",
             "/en/towns/ 1.htm",
             "/en/towns/.htm",
             "/en/e.htm",
             "/en/towns/1.html",
             "/en/towns/1.htm/",
             "/en/towns/1.htm?a=b",
             "/en/towns/1.htm#x",
             "/en/towns//1.htm",
             "/en/towns/../towns/1.htm",
             "/en/towns8/1.htm",
             "/en/towns/1/2.htm",
             "http://127.0.0.1/en/towns/1.htm",
             "/en/towns/1.htm\n",
             "/en/towns/%31.htm",
         }) {
        EXPECT_FALSE(ParseDetailPath(path)) << path;
    }
}

// Unlike ParseDetailPath, this gives an answer for paths that name no page. The prefix must be a
// whole segment: "/ru" counts without a slash after it, while "/rus/x" falls back to English.
TEST(DetailPath, TheLanguageOfAnyPath) {
    EXPECT_EQ(LanguageOfPath("/ru/whatever"), PageLanguage::Russian);
    EXPECT_EQ(LanguageOfPath("/ru"), PageLanguage::Russian);
    EXPECT_EQ(LanguageOfPath("/rus/x"), PageLanguage::English);
    EXPECT_EQ(LanguageOfPath("/"), PageLanguage::English);
}

} // namespace
} // namespace nimbora::feeds
