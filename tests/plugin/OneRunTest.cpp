// One widget per store: a second `veskel run` of the plug-in with the same store says where
// the first runs and ends, the first going on untouched; a stopped first one still answers
// for its store at once; once the first has ended, the next run starts.

#include "tests/plugin/PluginRun.h"

#include <csignal>
#include <gtest/gtest.h>

namespace nimbora::test {
namespace {

using std::chrono::seconds;

TEST_F(EnglishBuild, ASecondRunOfTheStoreSaysWhereTheFirstRunsAndEnds) {
    Store(TownLines({7, 0, 0, 0, 0}));
    Process first(ProcessLaunch{
        VESKEL_PROGRAM,
        {"run", "--offscreen", "--config-dir", ConfigDir(), "--script", "-", build.Plugin}});
    first.Write("wait\nprint\n");
    ASSERT_TRUE(first.WaitForOutput(Stream::Out, "layers of window 1", seconds(30))) << first.Err();
    const std::string refused = "veskel: libnimbora-en is already running with the store " +
                                StorePath() + " (process " + std::to_string(first.Pid()) +
                                "); this run ends\n";
    // Stopped, the first still holds its store: the answer comes at once all the same.
    for (const int signal : {0, SIGSTOP}) {
        SCOPED_TRACE(signal);
        if (signal != 0) {
            first.Signal(signal);
        }
        const VeskelOutcome second = Run("print\nquit\n");
        EXPECT_EQ(second.Status, 1);
        EXPECT_EQ(second.Err, refused);
        EXPECT_EQ(second.Out, "") << "no window of a second copy";
    }
    first.Signal(SIGCONT);
    // The first goes on as before.
    first.Write("print\nquit\n");
    first.CloseInput();
    ASSERT_TRUE(first.Wait(seconds(30)));
    EXPECT_EQ(first.Status(), 0) << first.Err();
    const auto lists = PrintedLists(first.Out());
    ASSERT_EQ(lists.size(), 2u) << first.Out();
    EXPECT_TRUE(Window(lists[1], 1).Visible);
    // Ended, it leaves the store to the next run.
    const VeskelOutcome next = Run("quit\n");
    EXPECT_EQ(next.Status, 0) << next.Err;
}

} // namespace
} // namespace nimbora::test
