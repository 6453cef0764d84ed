// The plug-in started, run and stopped by veskel as a user runs it: which windows the town
// slots give, the refresh schedule on the shell's clock, the group move and the saved
// positions, a start that fails, windows that stay responsive and stop while the server
// never answers, and stores full of nonsense.

#include "tests/plugin/PluginRun.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

namespace nimbora::test {
namespace {

using std::chrono::seconds;
using std::chrono::steady_clock;

const std::array<std::pair<int, int>, 5> kPositions = {
    {{10, 20}, {200, 20}, {400, 20}, {600, 20}, {800, 20}}};

// The menu line veskel prints for a right click at (5,5) of window `number` that is dismissed.
std::string DismissedMenu(const Build& build, int number, bool severalTowns) {
    const auto& [x, y] = kPositions[static_cast<std::size_t>(number - 1)];
    std::string line = "menu of window " + std::to_string(number) + " at " + std::to_string(x + 5) +
                       "," + std::to_string(y + 5) + ": 1026 \"" + build.Update + "\" | 1027 \"" +
                       build.Detail + "\" | ";
    if (severalTowns) {
        line +=
            std::string("1028 \"") + build.UpdateAll + "\" | 1029 \"" + build.DetailAll + "\" | ";
    }
    return line + "- | 1025 \"" + build.Setup + "\" -> dismissed";
}

TEST_P(EachBuild, TownSlotsDecideTheWindowsShownTheTownsAskedForAndTheMenu) {
    struct Case {
        std::array<int, 5> Towns;
        int Clicked; // a visible window
        bool SeveralTowns;
    };
    const Case cases[] = {
        {{0, 5, 0, 0, 0}, 2, true},
        {{7, 0, 0, 0, 0}, 1, false},
        {{7, 0, 9, 0, 0}, 3, true},
        {{0, 0, 0, 0, 0}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("towns " + std::to_string(c.Towns[0]) + "," + std::to_string(c.Towns[1]) +
                     "," + std::to_string(c.Towns[2]));
        server.ClearRequests();
        StoreLines lines = TownLines(c.Towns);
        for (const auto& line : PositionLines(kPositions)) {
            lines.push_back(line);
        }
        Store(lines);
        std::string script = "wait\nprint\n";
        if (c.Clicked != 0) {
            script += "rclick " + std::to_string(c.Clicked) + " 5,5\nmenu dismiss\n";
        }
        const VeskelOutcome o = Run(script + "quit\n");
        ASSERT_EQ(o.Status, 0) << o.Err;

        const auto lists = PrintedLists(o.Out);
        ASSERT_EQ(lists.size(), 1u) << o.Out;
        ASSERT_EQ(lists[0].size(), 5u) << "all five windows exist\n" << o.Out;
        std::vector<int> asked;
        for (int slot = 1; slot <= 5; ++slot) {
            const int town = c.Towns[static_cast<std::size_t>(slot - 1)];
            const PrintedWindow& w = Window(lists[0], slot);
            EXPECT_EQ(w.Visible, town > 0) << "slot " << slot;
            EXPECT_EQ(w.X, kPositions[static_cast<std::size_t>(slot - 1)].first);
            if (town > 0) {
                asked.push_back(town);
            }
        }
        EXPECT_EQ(Requested(), asked);
        const std::vector<std::string> menus = LinesStarting(o.Out, "menu of ");
        if (c.Clicked != 0) {
            ASSERT_EQ(menus.size(), 1u) << o.Out;
            EXPECT_EQ(menus[0], DismissedMenu(build, c.Clicked, c.SeveralTowns));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, EachBuild, ::testing::Values(&kEnglish, &kRussian), BuildName);

TEST_F(EnglishBuild, TheScheduleRefreshesEveryTownAtTheServicesMinutesOnly) {
    struct Case {
        const char* Start; // the first tick comes 59 s later
        bool Refreshed;
    };
    const Case cases[] = {
        {"2024-01-15 08:00:30", true},  // 08:01: 8 * 10 + 1 = 81
        {"2024-01-15 08:09:30", false}, // 08:10
        {"2024-01-15 14:00:30", true},  // 14:01
        {"2024-01-15 01:20:30", false}, // 01:21
        {"2024-01-15 23:30:30", true},  // 23:31
        {"2024-01-15 23:59:30", false}, // 00:00 of the next day
    };
    Store(TownLines({7, 0, 9, 0, 0}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Start);
        server.ClearRequests();
        // Two ticks: the first in the minute after the start, the second a minute on.
        const VeskelOutcome o = Run(std::string("clock ") + c.Start +
                                    "\nwait\nadvance 59000\nwait\nadvance 59000\nwait\nquit\n");
        ASSERT_EQ(o.Status, 0) << o.Err;
        const std::vector<int> once = {7, 9};
        const std::vector<int> twice = {7, 7, 9, 9};
        EXPECT_EQ(Requested(), c.Refreshed ? twice : once);
    }
}

TEST_F(EnglishBuild, AMoveOfTheFirstWindowMovesTheGroupAndEveryMoveSavesAllFive) {
    struct Case {
        const char* Script;
        std::array<std::pair<int, int>, 5> Expected;
    };
    const Case cases[] = {
        {"drag 1 10,-5\n", {{{20, 15}, {210, 15}, {410, 15}, {610, 15}, {810, 15}}}},
        {"drag 3 10,-5\n", {{{10, 20}, {200, 20}, {410, 15}, {600, 20}, {800, 20}}}},
        // The others follow from where they stand.
        {"drag 3 10,-5\ndrag 1 -30,7\n", {{{-20, 27}, {170, 27}, {380, 22}, {570, 27}, {770, 27}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Script);
        StoreLines lines = TownLines({7, 0, 9, 0, 0}); // hidden windows follow as well
        for (const auto& line : PositionLines(kPositions)) {
            lines.push_back(line);
        }
        Store(lines);
        const VeskelOutcome o = Run(std::string(c.Script) + "print\nquit\n");
        ASSERT_EQ(o.Status, 0) << o.Err;
        const auto lists = PrintedLists(o.Out);
        ASSERT_EQ(lists.size(), 1u) << o.Out;
        for (int slot = 1; slot <= 5; ++slot) {
            const auto& [x, y] = c.Expected[static_cast<std::size_t>(slot - 1)];
            const PrintedWindow& w = Window(lists[0], slot);
            EXPECT_EQ(std::make_pair(w.X, w.Y), std::make_pair(x, y)) << "window " << slot;
            const std::string suffix = slot == 1 ? "" : std::to_string(slot);
            EXPECT_EQ(StoredValue(StorePath(), "X" + suffix), std::to_string(x)) << slot;
            EXPECT_EQ(StoredValue(StorePath(), "Y" + suffix), std::to_string(y)) << slot;
        }
    }
}

TEST_F(EnglishBuild, AWindowThatCannotBeMadeEndsTheStartWithTheBoxAndNoTimer) {
    // The background picture is gone: the first window cannot be made. (Refreshes run on
    // threads, so nothing the server does can come between two windows' creation.)
    const std::string backPic = plainSkin.BackPic;
    server.Serve(FeedAnswer::Ok(ReadFile(build.Feed)));
    Store(TownLines({7, 8, 9, 10, 0}));
    ASSERT_EQ(std::rename(backPic.c_str(), (backPic + ".gone").c_str()), 0);
    const VeskelOutcome o = Run("clock 2024-01-15 08:00:30\nprint\nadvance 59000\nwait\nquit\n");
    ASSERT_EQ(o.Status, 0) << o.Err;

    const std::string box = "host: before modal\nmsgbox \"Error\" \"Oops \\rPicture is not "
                            "found!\\rfile: " +
                            backPic + "\" type 0x40030 -> 1\nhost: after modal\n";
    EXPECT_NE(o.Out.find(box), std::string::npos) << o.Out;
    const auto lists = PrintedLists(o.Out);
    ASSERT_EQ(lists.size(), 1u) << o.Out;
    EXPECT_TRUE(lists[0].empty()) << "no window is left\n" << o.Out;
    // 08:01 passed without a refresh: no timer.
    EXPECT_EQ(Requested(), std::vector<int>{});
}

TEST_F(EnglishBuild, StoppingWithDownloadsStalledAtTheServerEndsAtOnce) {
    // Without a byte from the server a download gives up only after half a minute.
    server.Serve(FeedAnswer::Raw("", FeedAnswer::End::Stall));
    Store(TownLines({27612, 7, 0, 0, 0}), true); // the extended hint: refreshes on threads
    Process veskel(
        {VESKEL_PROGRAM,
         {"run", "--offscreen", "--config-dir", ConfigDir(), "--script", "-", build.Plugin},
         {},
         {}});
    // The shell reads the first line before it starts the plug-in (a clock line would set
    // the start time), then waits for the next.
    veskel.Write("print\n");
    ASSERT_TRUE(server.WaitForRequests(2, seconds(30)));
    // Refreshes asked for while the windows' refreshes still run change nothing.
    veskel.Write("rclick 1 5,5\nmenu 1026\nrclick 3 5,5\nmenu 1028\nprint\n");
    const auto stop = steady_clock::now();
    veskel.Write("quit\n");
    veskel.CloseInput();
    ASSERT_TRUE(veskel.Wait(seconds(60)));
    const auto took = steady_clock::now() - stop;
    EXPECT_EQ(veskel.Status(), 0) << veskel.Err();
    EXPECT_EQ(veskel.Err(), "");
    EXPECT_LT(took, seconds(15)) << "the stop waited for the downloads' own limit";
    const auto lists = PrintedLists(veskel.Out());
    ASSERT_EQ(lists.size(), 2u) << veskel.Out();
    EXPECT_TRUE(Window(lists[1], 1).Visible);
    EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_F(EnglishBuild, AServerThatNeverAnswersNeverHoldsTheWindowsUp) {
    // The server takes the requests and stays silent: a download gives up only after half a
    // minute. Whichever hint is in use, the windows answer, draw and stop meanwhile.
    server.Serve(FeedAnswer::Raw("", FeedAnswer::End::Stall));
    for (const bool extendedHint : {false, true}) {
        SCOPED_TRACE(extendedHint ? "extended hint" : "plain tooltip");
        server.ClearRequests();
        const std::size_t before = server.RequestCount();
        Store(TownLines({27612, 7, 0, 0, 0}), extendedHint);
        const std::string picture = temp.File(extendedHint ? "ext.png" : "plain.png");
        {
            Process veskel(
                {VESKEL_PROGRAM,
                 {"run", "--offscreen", "--config-dir", ConfigDir(), "--script", "-", build.Plugin},
                 {},
                 {}});
            veskel.Write("hover\n"); // read before the plug-in starts
            ASSERT_TRUE(server.WaitForRequests(before + 2, seconds(30)));
            veskel.Write("print\nsnapshot 1 " + picture + "\n");
            EXPECT_TRUE(veskel.WaitForOutput(Stream::Out, "snapshot of window 1", seconds(10)))
                << veskel.Out();
            const auto lists = PrintedLists(veskel.Out());
            ASSERT_EQ(lists.size(), 1u) << veskel.Out();
            EXPECT_TRUE(Window(lists[0], 1).Visible);
            EXPECT_NE(veskel.Out().find("9.png"), std::string::npos) << "the loading icon";
            veskel.Write("quit\n");
            veskel.CloseInput();
            EXPECT_TRUE(veskel.Wait(seconds(10))) << "the stop waited for the downloads";
            EXPECT_EQ(veskel.Status(), 0) << veskel.Err();
        }
        // A run without a script ends on SIGTERM, with the downloads still stalled.
        server.ClearRequests();
        const std::size_t running = server.RequestCount();
        Process veskel({VESKEL_PROGRAM,
                        {"run", "--offscreen", "--config-dir", ConfigDir(), build.Plugin},
                        {},
                        {}});
        ASSERT_TRUE(server.WaitForRequests(running + 2, seconds(30)));
        veskel.Signal(SIGTERM);
        EXPECT_TRUE(veskel.Wait(seconds(10))) << "SIGTERM waited for the downloads";
    }
}

TEST_F(EnglishBuild, RectanglesAndPlacesAtTheEndsOfTheRangeStillShowTheForecast) {
    server.Serve(FeedAnswer::Ok(ReadFile(build.Feed)));
    const StoreLines cases[] = {
        {{"TextRect2", "0,0,214748365,100"}}, // ten times its width overflows
        {{"TextRect2", "0,0,2147483647,100"}},
        {{"TextRect0", "-2147483648,4,172,22"}},
        {{"TextRect1", "-2147483648,-2147483648,2147483647,2147483647"}},
        {{"HintPicXY", "6,2147483647"}},
        {{"HintPicDY", "1000000000"}},
        {{"HintPicXY", "-2147483648,-2147483648"}, {"HintPicDY", "-2147483648"}},
    };
    for (const StoreLines& hostile : cases) {
        SCOPED_TRACE(hostile[0].first + "=" + hostile[0].second);
        StoreLines lines = TownLines({27612, 0, 0, 0, 0});
        lines.insert(lines.end(), hostile.begin(), hostile.end());
        Store(lines, true);
        const VeskelOutcome o =
            Run("wait\nprint\nsnapshot 1 " + temp.File("window.png") + "\nquit\n");
        ASSERT_EQ(o.Status, 0) << o.Err;
        // The three blocks and the hint hold the forecast's texts: no message of a failure.
        const std::vector<std::string> texts = LinesStarting(o.Out, "    text in ");
        ASSERT_EQ(texts.size(), 4u) << o.Out;
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NE(texts[i].find("1..3 °C"), std::string::npos) << texts[i]; // the day's
        }
        // The forecast's icon, not the loading one, and small icons held at the range's ends
        // rather than wrapped round to the other side.
        const std::vector<std::string> icons = LinesStarting(o.Out, "  layer 1 picture at ");
        ASSERT_FALSE(icons.empty()) << o.Out;
        EXPECT_EQ(icons[0].find("9.png"), std::string::npos) << o.Out;
        std::vector<long long> places;
        for (int layer = 2; layer <= 5; ++layer) {
            const auto small =
                LinesStarting(o.Out, "  layer " + std::to_string(layer) + " picture at ");
            ASSERT_EQ(small.size(), 1u) << o.Out;
            long long x = 0;
            long long y = 0;
            ASSERT_EQ(std::sscanf(small[0].c_str(), "  layer %*d picture at %lld,%lld", &x, &y), 2);
            places.push_back(y);
        }
        EXPECT_TRUE(std::is_sorted(places.begin(), places.end()) ||
                    std::is_sorted(places.rbegin(), places.rend()))
            << o.Out;
    }
}

TEST_F(EnglishBuild, NonsenseInTheStoreStartsWhatItCan) {
    server.Serve([feed = ReadFile(build.Feed)](const std::string& head) {
        // Town 2147483647 does not exist.
        return head.find("/xml/2147483647_1.xml") != std::string::npos
                   ? FeedAnswer::Status(404, "no such town")
                   : FeedAnswer::Ok(feed);
    });
    Store({
        {"tounid", "27612"},
        {"tounid2", "99999999999"},
        {"tounid3", "2147483647"},
        {"tounid4", "twelve"},
        {"tounid5", "-7"},
        {"X", "-2147483648"},
        {"Y", "2147483647"},
        {"X2", "1,2"},
        {"Y2", "-2147483648"},
        {"Y3", "-99999"},
        {"X5", "   "},
        {"ZOrder", "77"},
        {"FixationMode", "-3"},
        {"Details", "4096"},
        {"Transparent", "-1000"},
        {"PicXY", "a,b"},
        {"HintPicDY", "-2147483648"},
        {"format0", "%town%\\n\\r%nothing%\\n"},
        {"font0", "Nonsense,-5,99999,7,zz,9,9"},
        {"TextRect0", "9,9,-9,-9"},
        {"ProxyUserName", std::string(500, 'u')},
    });
    // The group follows window 1 from the far corners of the coordinate range.
    const VeskelOutcome o =
        Run("wait\nprint\ndrag 1 10,-5\nrclick 3 5,5\nmenu 1028\nwait\nprint\nquit\n");
    ASSERT_EQ(o.Status, 0) << o.Err;
    const auto lists = PrintedLists(o.Out);
    ASSERT_EQ(lists.size(), 2u) << o.Out;
    for (const auto& list : lists) {
        ASSERT_EQ(list.size(), 5u) << o.Out;
        for (int slot = 1; slot <= 5; ++slot) {
            EXPECT_EQ(Window(list, slot).Visible, slot == 1 || slot == 3) << "slot " << slot;
        }
    }
    EXPECT_EQ(Window(lists[1], 1).X, -2147483638);
    EXPECT_EQ(Window(lists[1], 2).Y, -2147483647 - 1);
    EXPECT_EQ(Requested(), (std::vector<int>{27612, 27612, 2147483647, 2147483647}));
}

TEST_F(EnglishBuild, TwoSlotsWithTheSameTownShowTheSameForecast) {
    for (const bool extendedHint : {false, true}) {
        SCOPED_TRACE(extendedHint ? "refreshed on threads" : "refreshed in turn");
        server.ClearRequests();
        Store(TownLines({27612, 27612, 0, 0, 0}), extendedHint);
        const VeskelOutcome o = Run("wait\nrclick 1 5,5\nmenu 1028\nwait\nprint\nquit\n");
        ASSERT_EQ(o.Status, 0) << o.Err;
        EXPECT_EQ(Requested(), (std::vector<int>{27612, 27612, 27612, 27612}));
        const auto lists = PrintedLists(o.Out);
        ASSERT_EQ(lists.size(), 1u) << o.Out;
        const int second = extendedHint ? 3 : 2; // each hint window follows its main window
        const PrintedWindow& a = Window(lists[0], 1);
        const PrintedWindow& b = Window(lists[0], second);
        EXPECT_TRUE(a.Visible && b.Visible);
        if (!extendedHint) {
            // The same four periods; the load times (the last line) may fall in two minutes.
            const auto periods = [](const std::string& rest) {
                return rest.substr(0, rest.rfind("\\r"));
            };
            EXPECT_NE(a.Rest.find("hint[0] \""), std::string::npos) << a.Rest;
            EXPECT_EQ(periods(a.Rest), periods(b.Rest));
        }
    }
}

} // namespace
} // namespace nimbora::test
