// A person's input to the forecast windows, scripted in veskel: the context menu's commands
// in both builds, the double click, and the extended hint following hover and leave.

#include "tests/plugin/PluginRun.h"

#include <gtest/gtest.h>

namespace nimbora::test {
namespace {

class MenuCommands : public EachBuild {};

TEST_P(MenuCommands, EachCommandDoesWhatItsItemSays) {
    StoreLines lines = TownLines({27612, 1234, 0, 0, 0});
    for (const auto& line :
         PositionLines({{{10, 20}, {200, 20}, {400, 20}, {600, 20}, {800, 20}}})) {
        lines.push_back(line);
    }
    Store(lines);
    const std::string settings = std::string("host: open settings \"/") + build.Module + "\"";
    struct Case {
        const char* Script;
        std::vector<int> Refreshed; // towns asked for after the start
        std::vector<int> Opened;    // detail pages opened, in order
        bool SettingsOpened;
    };
    const Case cases[] = {
        {"rclick 2 5,5\nmenu 1026\n", {1234}, {}, false},
        {"rclick 2 5,5\nmenu 1027\n", {}, {1234}, false},
        {"rclick 2 5,5\nmenu 1028\n", {27612, 1234}, {}, false},
        {"rclick 1 5,5\nmenu 1029\n", {}, {27612, 1234}, false},
        {"rclick 2 5,5\nmenu 1025\n", {}, {}, true},
        {"rclick 1 5,5\nmenu dismiss\n", {}, {}, false},
        {"dblclick 2 5,5\n", {}, {1234}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Script);
        server.ClearRequests();
        const VeskelOutcome o = Run("wait\n" + std::string(c.Script) + "wait\nquit\n");
        ASSERT_EQ(o.Status, 0) << o.Err;
        std::vector<int> asked = {27612, 1234};
        asked.insert(asked.end(), c.Refreshed.begin(), c.Refreshed.end());
        EXPECT_EQ(Requested(), Sorted(asked));
        std::vector<std::string> opens;
        for (const int town : c.Opened) {
            opens.push_back("open \"" + DetailAddress(town) + "\"");
        }
        EXPECT_EQ(LinesStarting(o.Out, "open "), opens);
        EXPECT_EQ(LinesStarting(o.Out, "host: open settings"),
                  c.SettingsOpened ? std::vector<std::string>{settings}
                                   : std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, MenuCommands, ::testing::Values(&kEnglish, &kRussian), BuildName);

// An autostarted widget has no terminal: a detail page that no browser opens is said in a box.
TEST_F(EnglishBuild, ADetailPageThatNoBrowserOpensIsSaidInABox) {
    Store(TownLines({27612, 0, 0, 0, 0}));
    const VeskelOutcome o =
        Run("wait\nbrowser none\ndblclick 1 5,5\nmsgbox 1\nrclick 1 5,5\nmenu 1027\nmsgbox 1\n"
            "browser default\ndblclick 1 5,5\nquit\n");
    ASSERT_EQ(o.Status, 0) << o.Err;
    const std::string box =
        "msgbox \"Error\" \"No browser could open the page\\r" + DetailAddress(27612) + "\"";
    const std::vector<std::string> boxes = LinesStarting(o.Out, "msgbox ");
    ASSERT_EQ(boxes.size(), 2u) << o.Out;
    for (const std::string& line : boxes) {
        EXPECT_TRUE(line.starts_with(box)) << line;
    }
    EXPECT_EQ(LinesStarting(o.Out, "open "),
              std::vector<std::string>{"open \"" + DetailAddress(27612) + "\""});
}

TEST_F(EnglishBuild, TheExtendedHintShowsOnHoverUnderTheWindowAndHidesOnLeave) {
    StoreLines lines = TownLines({27612, 0, 0, 0, 0});
    lines.insert(lines.end(), {{"X", "100"}, {"Y", "50"}});
    Store(lines, true);
    // Window 1 is the forecast window, window 2 its hint.
    const VeskelOutcome o = Run("print\n"
                                "move 1 5,5\nhover\nprint\n"
                                // Moved while shown: a second hover leaves the hint where it is.
                                "drag 1 10,-5\nmove 1 6,6\nhover\nprint\n"
                                "leave\nprint\n"
                                // Shown again: under the corner where the window stands now.
                                "move 1 5,5\nhover\nprint\n"
                                "quit\n");
    ASSERT_EQ(o.Status, 0) << o.Err;
    const auto lists = PrintedLists(o.Out);
    ASSERT_EQ(lists.size(), 5u) << o.Out;
    struct Seen {
        bool Visible;
        int UserFlag;
        int X;
        int Y;
    };
    const int bottom = 50 + kSkinHeight;
    const Seen expected[] = {
        {false, 0, 100, bottom}, {true, 1, 100, bottom},     {true, 1, 100, bottom},
        {false, 0, 100, bottom}, {true, 1, 110, bottom - 5},
    };
    for (std::size_t i = 0; i < lists.size(); ++i) {
        SCOPED_TRACE("print " + std::to_string(i + 1));
        const PrintedWindow& hint = Window(lists[i], 2);
        EXPECT_EQ(hint.Visible, expected[i].Visible);
        EXPECT_EQ(hint.UserFlag, expected[i].UserFlag);
        EXPECT_EQ(std::make_pair(hint.X, hint.Y), std::make_pair(expected[i].X, expected[i].Y));
    }
    EXPECT_EQ(std::make_pair(Window(lists[4], 1).X, Window(lists[4], 1).Y),
              std::make_pair(110, 45));
    // The drag ended in the saving of the positions.
    EXPECT_EQ(StoredValue(StorePath(), "X"), "110");
    EXPECT_EQ(StoredValue(StorePath(), "Y"), "45");
}

TEST_F(EnglishBuild, HoverOverAnotherWindowMovesTheOneHint) {
    // One tracking flag for all windows: leaving one window for the next must not lose it.
    Store(TownLines({27612, 1234, 0, 0, 0}), true);
    const VeskelOutcome o = Run("move 1 5,5\nhover\nmove 3 5,5\nhover\nprint\nquit\n");
    ASSERT_EQ(o.Status, 0) << o.Err;
    const auto lists = PrintedLists(o.Out);
    ASSERT_EQ(lists.size(), 1u) << o.Out;
    EXPECT_FALSE(Window(lists[0], 2).Visible) << "the first hint hides on leave";
    EXPECT_TRUE(Window(lists[0], 4).Visible) << "the second window's hint shows";
}

} // namespace
} // namespace nimbora::test
