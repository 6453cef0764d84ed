// The dialog's reading of the town search: what a typed text sends, and what a service's
// answer, good or junk, becomes.

#include "shell/dialog/TownSearchClient.h"

#include <gtest/gtest.h>

namespace nimbora::shell {
namespace {

TEST(TownSearchClient, TheTypedTextIsCleanedAndBounded) {
    EXPECT_EQ(TownSearchText("  Berl  "), "Berl");
    EXPECT_EQ(TownSearchText("Ber\x1b[2Jl\n\t"), "Ber[2Jl");
    EXPECT_EQ(TownSearchText(std::string("a\0b", 3)), "ab");
    EXPECT_EQ(TownSearchText("%00"), "%00"); // a text like any other: the service finds nothing
    EXPECT_EQ(TownSearchText(" \x01\x7f "), "");
    EXPECT_EQ(TownSearchText(std::string(10000, 'x')).size(), std::size_t{kMaxTownSearchText});
    // A cut never splits a character: 199 bytes of "a" and a two-byte "ø" leave the "ø" out.
    EXPECT_EQ(TownSearchText(std::string(199, 'a') + "\xC3\xB8" + "b"), std::string(199, 'a'));
}

TEST(TownSearchClient, AnswersBecomeCandidatesOrALineToShow) {
    const TownSearchResult found = ReadTownSearchAnswer(
        200, R"({"towns":[{"id":2950159,"name":"Berlin","region":"State of Berlin",)"
             R"("country":"Germany","latitude":52.5,"longitude":13.4},)"
             R"({"id":0,"name":"no id"},{"id":"7","name":"a text id"},)"
             R"({"id":99999999999,"name":"too big"},{"id":5,"name":"Oslo"}]})");
    ASSERT_EQ(found.Outcome, TownSearchResult::Outcome::Found);
    ASSERT_EQ(found.Towns.size(), 2u);
    EXPECT_EQ(found.Towns[0].Label(), "Berlin, State of Berlin, Germany");
    EXPECT_EQ(found.Towns[1].Label(), "Oslo");

    struct Case {
        int Status;
        const char* Body;
        const char* Says;
    } const cases[] = {
        {502, R"({"error":"the town search failed: HTTP 500"})", "HTTP 500"},
        {200, "<html>junk</html>", "cannot be read"},
        {200, R"({"towns":5})", "holds no towns"},
        {200, "", "cannot be read"},
        {0, "", "did not answer"},
    };
    for (const Case& c : cases) {
        const TownSearchResult result = ReadTownSearchAnswer(c.Status, c.Body);
        EXPECT_EQ(result.Outcome, TownSearchResult::Outcome::Failed) << c.Body;
        EXPECT_NE(result.Message.find(c.Says), std::string::npos) << result.Message;
    }
    // Only a service on this computer is asked.
    const TownSearchResult far = AskTownSearch("192.0.2.1:47211", "Berl", 0, "en");
    EXPECT_EQ(far.Outcome, TownSearchResult::Outcome::Failed);
    EXPECT_NE(far.Message.find("only a feed service on this computer"), std::string::npos);
}

} // namespace
} // namespace nimbora::shell
