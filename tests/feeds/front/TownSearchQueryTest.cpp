// What a town search request asks for, and the inputs it refuses before any provider is
// asked: nothing, blanks, control characters and %00, text that is not UTF-8, a huge name,
// broken escapes and wrong counts or languages.

#include "feeds/front/TownSearch.h"

#include <gtest/gtest.h>

namespace nimbora::test {
namespace {

using feeds::FeedLanguage;

// Each row gives a request target and the name expected after decoding and trimming, so
// "+%20Oslo%20" turns into three spaces around "Oslo" and comes back as "Oslo". The last two
// lengths mark the limit from both sides: 200 letters pass, 201 are refused.
TEST(TownSearchQuery, ReadsTheNameAndRefusesWhatIsNoName) {
    struct Case {
        std::string target;
        std::optional<std::string> name; // nothing: refused
    } const cases[] = {
        {"/search?name=Berl", "Berl"},
        {"http://127.0.0.1:47211/search?name=Berl#x", "Berl"},
        {"/search?name=S%C3%A3o+Paulo", "São Paulo"},
        {"/search?name=+%20Oslo%20", "Oslo"},
        {"/search?x=1&name=%D0%9C%D0%BE%D1%81", "Мос"},
        {"/search", std::nullopt},
        {"/search?name=", std::nullopt},
        {"/search?name=%20+%20", std::nullopt},
        {"/search?name=Ber%00lin", std::nullopt},
        {"/search?name=%00", std::nullopt},
        {"/search?name=a%0Ab", std::nullopt},
        {"/search?name=a%1Bb", std::nullopt},
        {"/search?name=a%7Fb", std::nullopt},
        {"/search?name=%FF%FE", std::nullopt},
        {"/search?name=%G0", std::nullopt},
        {"/search?name=ab%4", std::nullopt},
        {"/search?name=" + std::string(201, 'a'), std::nullopt},
        {"/search?name=" + std::string(10000, 'a'), std::nullopt},
        {"/search?name=" + std::string(200, 'a'), std::string(200, 'a')},
    };
    for (const Case& c : cases) {
        const base::Result<feeds::SearchQuery> query = feeds::ReadSearchQuery(c.target);
        // Stops at the first row whose outcome differs, since reading the value or the error below
        // makes sense only once the outcome matches. The target is cut to 60 characters to keep
        // the 10000-letter row out of the message.
        ASSERT_EQ(query.Ok(), c.name.has_value()) << c.target.substr(0, 60);
        if (query) {
            EXPECT_EQ(query.Value().Name, *c.name);
        } else {
            EXPECT_FALSE(query.Error().empty());
        }
    }
}

TEST(TownSearchQuery, CountAndLanguageAreBounded) {
    const auto query = feeds::ReadSearchQuery("/search?name=Berl&count=3&lang=ru");
    ASSERT_TRUE(query) << query.Error();
    EXPECT_EQ(query.Value().Count, 3);
    EXPECT_EQ(query.Value().Language, FeedLanguage::Russian);
    const auto plain = feeds::ReadSearchQuery("/search?name=Berl");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain.Value().Count, feeds::kDefaultSearchCount);
    // Without lang the language stays unset, so a caller can tell "not asked for" from a chosen
    // language.
    EXPECT_FALSE(plain.Value().Language);
    // Too large a count is lowered to the maximum, not refused; a count of 0 or below, as the list
    // further down shows, is an error.
    EXPECT_EQ(feeds::ReadSearchQuery("/search?name=a&count=100000").Value().Count,
              feeds::kMaxSearchCount);
    const auto byId = feeds::ReadSearchQuery("/search?id=2950159");
    ASSERT_TRUE(byId) << byId.Error();
    EXPECT_EQ(byId.Value().Id, 2950159);
    // 2147483648 is one more than a signed 32-bit integer holds, and "12x" must not be read as 12.
    for (const char* wrong :
         {"/search?id=0", "/search?id=2147483648", "/search?id=12x", "/search?name=a&count=0",
          "/search?name=a&count=-1", "/search?name=a&count=x", "/search?name=a&lang=de"}) {
        EXPECT_FALSE(feeds::ReadSearchQuery(wrong)) << wrong;
    }
}

} // namespace
} // namespace nimbora::test
