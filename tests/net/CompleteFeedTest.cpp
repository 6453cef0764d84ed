// Which bodies count as a whole feed.
#include "net/CompleteFeed.h"
#include "tests/net/NetTest.h"

#include <gtest/gtest.h>
#include <string>

namespace nimbora {
namespace {

// Inserts prolog right before the root, so whatever the sample has ahead of it, such as the
// declaration, stays first. The sample must contain the root tag, since substr throws when find
// comes back empty.
std::string WithProlog(const std::string& prolog) {
    const std::string& feed = SampleFeed();
    const std::size_t root = feed.find("<NIMBORA");
    return feed.substr(0, root) + prolog + feed.substr(root);
}

TEST(CompleteFeed, TakesAWholeFeedWhateverStandsAroundItsRoot) {
    const std::string& feed = SampleFeed();
    // The feed without its closing tag and anything after it, so that a case can add an ending of
    // its own.
    const std::string body = feed.substr(0, feed.rfind("</NIMBORA>"));
    // The two wrong names begin or end with the right one, so comparing only a prefix or a suffix
    // would accept them. The last case has a closing tag that no opening tag precedes.
    const struct {
        const char* Name;
        std::string Text;
        bool Complete;
    } cases[] = {
        {"the sample", feed, true},
        {"trailing white space", feed + " \t\r\n\r\n", true},
        {"space inside the closing tag", body + "</NIMBORA \n>", true},
        {"comment, instruction and document type first",
         WithProlog("<!-- kept <b>for</b> you --><?style x?>\n<!DOCTYPE NIMBORA>\n"), true},
        {"one byte short", feed.substr(0, feed.rfind('>')), false},
        {"bytes after the root", feed + "x", false},
        {"another root's tag at the end", body + "</NIMBORAX>", false},
        {"a longer name closes", body + "</XNIMBORA>", false},
        {"an unended comment first", WithProlog("<!-- "), false},
        {"no declaration", feed.substr(feed.find("<NIMBORA")), false},
        {"declaration alone", "<?xml version=\"1.0\"?>", false},
        {"only the closing tag", "<?xml version=\"1.0\"?></NIMBORA>", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsCompleteFeed(c.Text), c.Complete) << c.Name;
    }
}

} // namespace
} // namespace nimbora
