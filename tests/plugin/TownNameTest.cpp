// The town name that a person reads in the window when the feed is in the other build's code
// page: the English plug-in with the Russian feed (windows-1251), its first text block in a
// western font, as veskel prints the text drawn.

#include "tests/plugin/PluginRun.h"

#include <gtest/gtest.h>

namespace nimbora::test {
namespace {

TEST_F(EnglishBuild, ARussianFeedsTownReadsRightInTheEnglishWindow) {
    server.Serve(FeedAnswer::Ok(ReadFile(SAMPLE_FEED_RU)));
    Store({{"tounid", "27612"},
           {"format0", "%town%, %tod%"},
           {"font0", "DejaVu Sans,9,100,0,#FFFFFF,1,#000000"}});
    const VeskelOutcome o = Run("wait\nprint\nquit\n");
    ASSERT_EQ(o.Status, 0) << o.Err;
    EXPECT_NE(o.Out.find("\"Москва, day\""), std::string::npos) << o.Out;
    EXPECT_EQ(o.Out.find("Ìîñêâà"), std::string::npos) << o.Out;
}

} // namespace
} // namespace nimbora::test
