// One window's refresh through the real window library and the loopback feed server: what
// it shows after a good feed, after each kind of failure, and with settings that point
// nowhere.

#include "forecast/FormatForecast.h"
#include "forecast/TownName.h"
#include "lang/AnsiText.h"
#include "lang/nimbora_lang.h"
#include "settings/Options.h"
#include "shell/veskelex/TextCodec.h"
#include "shell/veskelex/WindowSystem.h"
#include "tests/support/TerminalStderr.h"
#include "tests/window/WindowTest.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

// Gives a fixed moment in February 2001, 04:05 local time: tm_year counts from 1900 and tm_mon
// from 0, so OldTime(3) is 3 February 2001. A time this far back cannot be mistaken for that of a
// file written during the test.
std::time_t OldTime(int day) {
    std::tm local{};
    local.tm_year = 101;
    local.tm_mon = 1;
    local.tm_mday = day;
    local.tm_hour = 4;
    local.tm_min = 5;
    // A negative value makes mktime work out itself whether summer time holds on that day. Zero
    // would claim that it does not.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// The texts of the usual feed's day period in the three blocks.
std::vector<std::string> DayTexts(const std::string& town) {
    // The order is that of TextBlock0 to TextBlock2 as SetUp fills them: town, temperature with
    // day part, date with hour. The strings are UTF-8, because a layer keeps its texts decoded.
    return {town, std::string("1° ") + Texts().DayName, "18.12.2026 15:00"};
}

// The hint of the usual feed: the four periods and the load time, in the code page.
std::string UsualHint(std::time_t loaded) {
    // The temperatures are the TemperatureMax values of UsualPeriods, in its order. Unlike
    // DayTexts this stays in Windows-1251, so it can be compared with a plain tooltip as it is,
    // but must go through DecodeText before it is compared with a layer's text.
    return "3:00 -5\xB0\r9:00 -3\xB0\r15:00 1\xB0\r21:00 -1\xB0\r" +
           std::string(u8"Загружено "_cp1251) + LoadedText(loaded);
}

class Refresh : public WindowTest {
protected:
    // A window that showed the usual feed once.
    std::unique_ptr<TWeatherVeskelWND> ShownOnce(std::int32_t town) {
        // Sets the answer, builds the window, refreshes and waits, so a caller starts with the old
        // texts on screen and a cache file on disk. The checks are EXPECT and not ASSERT because
        // an ASSERT returns without a value, which a function that returns a pointer cannot do.
        Answer(town, FeedAnswer::Ok(Feed("Saint+Petersburg")));
        auto window = Make(town);
        window->UpdateForecast();
        EXPECT_TRUE(WaitIdle());
        EXPECT_EQ(TextsOf(window->MainWindow, window->TextLayer), DayTexts("Saint Petersburg"));
        return window;
    }
};

// The gate splits the refresh into two states that can be checked without a race: request sent but
// unanswered, and finished. Afterwards the text layer, the icon layer and the tooltip are each
// compared with what the feed and the options call for.
TEST_F(Refresh, AGoodFeedShowsTheDayPeriodAndThePlainHint) {
    // Without the extended hint too, the download runs on a thread: the call comes back
    // while the server still holds the answer.
    auto gate = std::make_shared<Gate>();
    Answer(27612, FeedAnswer::Ok(Feed("Saint+Petersburg")), std::chrono::milliseconds(0), gate);
    const auto window = Make(27612);
    VeskelWND* main = window->MainWindow;
    window->UpdateForecast();
    // The request must have arrived before the next checks, or they would not show that the
    // download was really under way. They also have to finish before the gate's own 20 second
    // limit lets the answer out.
    ASSERT_TRUE(WaitForRequests(1, std::chrono::seconds(10)));
    EXPECT_NE(window->UpdateThread, nullptr);
    EXPECT_TRUE(TextsOf(main, window->TextLayer).empty());
    gate->Open();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Requests(), 1u);

    EXPECT_EQ(TextsOf(main, window->TextLayer), DayTexts("Saint Petersburg"));
    const Layer* canvas = LayerAt(main, window->TextLayer);
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->Canvas);
    // Texts follow the order of the blocks, so index 1 is the temperature line and must carry
    // TextBlock1's rectangle.
    EXPECT_EQ(canvas->Texts[1].Rect.top, Options.TextBlock1.Rect.top);
    EXPECT_EQ(cairo_image_surface_get_width(canvas->Image.get()), kBackWidth);
    EXPECT_EQ(cairo_image_surface_get_height(canvas->Image.get()), kBackHeight);

    // Index 2 is the 15:00 entry, the one with Tod 2. Its maximum of 1 is what DayTexts expects as
    // "1°".
    const Period day = UsualPeriods()[2];
    const Layer* icon = LayerAt(main, window->IconLayer);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Source, IconFile(IconOf(day)));
    EXPECT_NE(icon->Image, nullptr);
    // The position is Options.PicXY, which SetUp sets to (8, 8).
    EXPECT_EQ(icon->X, 8);
    EXPECT_EQ(icon->Y, 8);

    // Five lines joined by carriage returns; the last one is Russian in both builds.
    const std::string hint = Tooltip(main);
    // The load time in the hint is the modification time of the cache file this refresh wrote, so
    // it is read back from the file and not from a clock.
    EXPECT_EQ(hint, UsualHint(Modified(CacheFile(27612))));
    EXPECT_NE(hint.find("\xC7\xE0\xE3\xF0\xF3\xE6\xE5\xED\xEE "), std::string::npos);
    EXPECT_NE(hint.back(), '\r');
}

TEST_F(Refresh, TheLoadingIconShowsWhileTheDownloadRuns) {
    UseExtendedHint(true);
    auto gate = std::make_shared<Gate>();
    Answer(1, FeedAnswer::Ok(Feed("Town")), std::chrono::milliseconds(0), gate);
    const auto window = Make(1);
    window->UpdateForecast();
    // The layer is read right after the call, with no wait between. The closed gate keeps the feed
    // from arriving, so the icon can only be the one the call itself put there.
    const Layer* icon = LayerAt(window->MainWindow, window->IconLayer);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Source, LoadingIconFile());
    EXPECT_NE(icon->Image, nullptr);
    EXPECT_EQ(TextsOf(window->MainWindow, window->TextLayer).size(), 0u);
    gate->Open();
    ASSERT_TRUE(WaitIdle());
    // The layer is looked up again, since the pointer taken above belongs to the state before the
    // refresh ended.
    EXPECT_EQ(LayerAt(window->MainWindow, window->IconLayer)->Source,
              IconFile(IconOf(UsualPeriods()[2])));
}

// The planted feed has another town name and a modification time in 2001. Both must turn up, the
// name in the texts and the time in the hint, which shows that the forecast came from the file and
// that the failed download left its time alone.
TEST_F(Refresh, AFailedDownloadWithACacheShowsThePreviousFeed) {
    PlantCache(27612, Feed("Old+Town"), OldTime(3));
    Answer(27612, FeedAnswer::Status(503, "busy"));
    const auto window = Make(27612);
    window->UpdateForecast();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(TextsOf(window->MainWindow, window->TextLayer), DayTexts("Old Town"));
    EXPECT_EQ(Tooltip(window->MainWindow), UsualHint(OldTime(3)));
}

// A feed that cannot be kept is shown all the same. Why it was not kept is said once, not
// at every refresh, and said again when it comes back after a feed was kept.
TEST_F(Refresh, ACacheThatCannotBeWrittenIsSaidOncePerCause) {
    TerminalStderr terminal;
    ASSERT_TRUE(terminal.Ok());
    const std::string cache = CacheFile(27612);
    // A directory with something in it stands at the cache file's path, so no file can be written
    // there or renamed over it. Whatever is there goes first, because after a kept feed the path
    // is a regular file and create_directories would fail on it.
    const auto block = [&] {
        std::filesystem::remove_all(cache);
        std::filesystem::create_directories(cache + "/in-the-way");
    };
    // Counts how often the cache path appears in what was printed, so the wording of the message
    // does not matter. The expected counts of 1, 0 and 1 depend on Take handing out only what came
    // since the last call.
    const auto timesSaid = [&] {
        const std::string shown = terminal.Take();
        int count = 0;
        for (std::size_t at = shown.find(cache); at != std::string::npos;
             at = shown.find(cache, at + 1)) {
            ++count;
        }
        return count;
    };
    Answer(27612, FeedAnswer::Ok(Feed("Town")));
    const auto window = Make(27612);
    // Returns the result of the wait so that the caller can stop the test with ASSERT_TRUE; inside
    // the lambda an ASSERT would leave only the lambda.
    const auto refresh = [&] {
        window->UpdateForecast();
        return WaitIdle();
    };
    block();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(refresh());
    }
    EXPECT_EQ(TextsOf(window->MainWindow, window->TextLayer), DayTexts("Town"));
    EXPECT_EQ(timesSaid(), 1);

    // With the directory gone this refresh can keep its feed. That is the success after which the
    // same cause counts as new, so the two blocked refreshes that follow print one message between
    // them.
    std::filesystem::remove_all(cache);
    ASSERT_TRUE(refresh());
    EXPECT_EQ(timesSaid(), 0);
    block();
    ASSERT_TRUE(refresh());
    ASSERT_TRUE(refresh());
    EXPECT_EQ(timesSaid(), 1);
}

// Each case first shows a good feed, then takes away the cache and refreshes with a bad answer.
// The three old texts must stay, with the load error as a fourth text drawn in the first block's
// rectangle.
TEST_F(Refresh, AFeedThatCannotBeReadShowsTheErrorOverTheOldTexts) {
    struct Case {
        const char* Name;
        FeedAnswer Answer;
        const char* Hint; // the build's hint of the cause
    };
    // An answer that arrives whole but holds no usable feed counts as another failure, even when
    // its body is empty. The cut short one promises 5000 bytes, sends five and resets the
    // connection, so it counts as no service.
    const Case cases[] = {
        {"town unknown", FeedAnswer::Status(404, "no such town"), UnknownTownHint},
        {"not a feed", FeedAnswer::Ok("<html><body>maintenance</body></html>"), OtherFailureHint},
        {"feed too short", FeedAnswer::Ok("<?xml version=\"1.0\"?><TOWN sname=\"X\"></TOWN>"),
         OtherFailureHint},
        {"cut short",
         FeedAnswer::Raw("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n<?xml",
                         FeedAnswer::End::Reset),
         NoServiceHint},
        {"empty body", FeedAnswer::Ok(""), OtherFailureHint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto window = ShownOnce(27612);
        const std::string hint = Tooltip(window->MainWindow);
        // ShownOnce left a cache file behind. With it in place the refresh could fall back on the
        // stored feed, as it does after a 503, and no error would show.
        std::remove(CacheFile(27612).c_str());
        Answer(27612, c.Answer);
        window->UpdateForecast();
        ASSERT_TRUE(WaitIdle());

        std::vector<std::string> expected = DayTexts("Saint Petersburg");
        expected.push_back(Texts().LoadError);
        EXPECT_EQ(TextsOf(window->MainWindow, window->TextLayer), expected);
        const Layer* canvas = LayerAt(window->MainWindow, window->TextLayer);
        EXPECT_EQ(canvas->Texts.back().Rect.left, Options.TextBlock0.Rect.left);
        EXPECT_EQ(canvas->Texts.back().Rect.bottom, Options.TextBlock0.Rect.bottom);
        EXPECT_EQ(LayerAt(window->MainWindow, window->IconLayer)->Source, LoadingIconFile());
        // The old forecast's hint gives way to why no new one came.
        const std::string said = Tooltip(window->MainWindow);
        EXPECT_NE(said, hint);
        const std::string_view kind(c.Hint);
        // The hint is a template with % keys, so only the part before the first key is compared.
        // Without a % find gives npos, and substr then takes the whole text.
        EXPECT_TRUE(said.starts_with(kind.substr(0, kind.find('%')))) << said;
    }
}

TEST_F(Refresh, AFirstRefreshThatFailsShowsTheLoadErrorBesideTheLoadingIcon) {
    const auto window = Make(404404); // the server knows no such town
    window->UpdateForecast();
    ASSERT_TRUE(WaitIdle());
    // No canvas was inserted yet: the window library makes one for the message.
    EXPECT_EQ(Layers(window->MainWindow).size(), 3u);
    // With no earlier forecast the message is the layer's only text, where a window that had shown
    // one keeps its three texts before it.
    EXPECT_EQ(TextsOf(window->MainWindow, window->TextLayer),
              std::vector<std::string>{Texts().LoadError});
    EXPECT_EQ(LayerAt(window->MainWindow, window->IconLayer)->Source, LoadingIconFile());
    EXPECT_TRUE(Tooltip(window->MainWindow)
                    .starts_with(std::string_view(UnknownTownHint)
                                     .substr(0, std::string_view(UnknownTownHint).find('%'))));
}

TEST_F(Refresh, ATownNameWithABrokenEscapeShowsTheTemplateError) {
    Answer(9, FeedAnswer::Ok(Feed("Bad%ZZTown")));
    TForecasts broken;
    broken.Town = "Bad%ZZTown";
    DecodeTown(broken, std::nullopt, BuildCodePage);
    std::string message;
    // The expected message is taken from the exception that the same formatting throws for the
    // same name, so its wording is not repeated here. The check that it is not empty proves that
    // the exception was thrown.
    try {
        FormatForecast("%town%", broken, broken.Periods[0]);
    } catch (const std::exception& error) {
        message = error.what();
    }
    ASSERT_FALSE(message.empty());

    const auto window = Make(9);
    window->UpdateForecast();
    ASSERT_TRUE(WaitIdle());
    // The first block failed: the new canvas holds only the message, and the icon is gone.
    EXPECT_EQ(TextsOf(window->MainWindow, window->TextLayer),
              std::vector<std::string>{DecodeText(message, CodePage::Windows1251)});
    EXPECT_EQ(LayerAt(window->MainWindow, window->IconLayer), nullptr);
    EXPECT_EQ(Tooltip(window->MainWindow), "");
}

TEST_F(Refresh, AFeedWithoutADayPeriodShowsItsFirstPeriod) {
    // No entry has Tod 2. The first and the last are both at 21:00 with Tod 3, so only the
    // temperature, 4 against -1, tells which of them was chosen.
    const std::vector<Period> periods = {
        {21, 3, 4, 0, 10}, {3, 0, -5, 1, 10}, {9, 1, -3, 2, 4}, {21, 3, -1, 3, 6}};
    Answer(3, FeedAnswer::Ok(Feed("Night+Town", periods)));
    const auto window = Make(3);
    window->UpdateForecast();
    ASSERT_TRUE(WaitIdle());
    const std::vector<std::string> expected = {
        "Night Town",
        std::string("4° ") +
            (std::string_view(NIMBORA_TEST_LANGUAGE) == "ru" ? "вечер" : "evening"),
        "18.12.2026 21:00"};
    EXPECT_EQ(TextsOf(window->MainWindow, window->TextLayer), expected);
    EXPECT_EQ(LayerAt(window->MainWindow, window->IconLayer)->Source, IconFile(IconOf(periods[0])));
}

TEST_F(Refresh, TheExtendedHintGetsSmallIconsAndTextAndTheRefreshRunsOnAThread) {
    UseExtendedHint(true);
    auto gate = std::make_shared<Gate>();
    Answer(27612, FeedAnswer::Ok(Feed("Saint+Petersburg")), std::chrono::milliseconds(0), gate);
    const auto window = Make(27612);
    ASSERT_NE(window->HintWindow, nullptr);
    window->UpdateForecast();
    ASSERT_TRUE(WaitForRequests(1, std::chrono::seconds(10)));
    // The call came back while the server still holds the answer; a second refresh now
    // changes nothing.
    EXPECT_TRUE(TextsOf(window->MainWindow, window->TextLayer).empty());
    EXPECT_NE(window->UpdateThread, nullptr);
    // This call comes while UpdateThread is still set. It must start no second download, which the
    // request count of 1 confirms once the gate is open.
    window->UpdateForecast();
    gate->Open();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Requests(), 1u);
    EXPECT_EQ(TextsOf(window->MainWindow, window->TextLayer), DayTexts("Saint Petersburg"));
    EXPECT_EQ(WindowSystem::StartedOrStandIn().RunningWorkers(), 0);

    VeskelWND* hint = window->HintWindow;
    const std::vector<Period> periods = UsualPeriods();
    for (int i = 0; i < 4; ++i) {
        // In the hint window layer 1 is the text, and the small icons follow from layer 2, one for
        // each period.
        const Layer* small = LayerAt(hint, i + 2);
        ASSERT_NE(small, nullptr) << i;
        EXPECT_EQ(small->Source, SmallIconFile(IconOf(periods[static_cast<std::size_t>(i)])));
        EXPECT_EQ(small->X, 4);
        // The start comes from HintPicXY and the step from HintPicDY, so the icons lie at 6, 24,
        // 42 and 60.
        EXPECT_EQ(small->Y, 6 + i * 18);
        EXPECT_NE(small->Image, nullptr);
    }
    const std::string text = UsualHint(Modified(CacheFile(27612)));
    // The same text as the plain tooltip would have, but drawn on a layer, and so decoded to
    // UTF-8.
    EXPECT_EQ(TextsOf(hint, 1), std::vector<std::string>{DecodeText(text, CodePage::Windows1251)});
    EXPECT_EQ(Tooltip(window->MainWindow), ""); // no plain tooltip with the extended hint
    EXPECT_FALSE(backend->Window(hint->GetHandle())->Visible);
}

TEST_F(Refresh, SettingsThatPointNowhereNeverBreakTheWindow) {
    std::ofstream(temp.File("text.png")) << "not a picture";
    using Check = std::function<void(TWeatherVeskelWND&)>;
    // The layer must exist although its picture could not be read: a missing file leaves an empty
    // image and not a missing layer.
    const Check iconNotLoaded = [](TWeatherVeskelWND& w) {
        const Layer* icon = LayerAt(w.MainWindow, w.IconLayer);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->Image, nullptr);
    };
    struct Case {
        const char* Name;
        std::function<void()> Set;
        Check Verify;
    };
    const Case cases[] = {
        {"no icon folder", [&] { std::strcpy(Options.IconFolder, "/nonexistent/icons"); },
         iconNotLoaded},
        {"icons not PNG",
         [&] {
             std::strcpy(Options.IconFolder, temp.Path().c_str());
             // Every icon number gets a large and a small file that exist but hold no picture, so
             // it is the decoding that fails and not the opening.
             for (int k = 0; k <= 9; ++k) {
                 std::ofstream(temp.File(std::to_string(k) + ".png")) << "text";
                 std::ofstream(temp.File(std::to_string(k) + "s.png")) << "text";
             }
             UseExtendedHint(true);
         },
         iconNotLoaded},
        {"hint background not PNG",
         [&] { std::strcpy(Options.HintBAck, temp.File("text.png").c_str()); },
         [](TWeatherVeskelWND& w) {
             // The hint window exists but has no background, so its canvas is empty.
             ASSERT_NE(w.HintWindow, nullptr);
             EXPECT_EQ(LayerAt(w.HintWindow, 0), nullptr);
             // Make turns the extended hint on because the file exists; that it is no picture
             // shows only when the window loads it. The text layer is still there, without an
             // image.
             ASSERT_NE(LayerAt(w.HintWindow, 1), nullptr);
             EXPECT_EQ(LayerAt(w.HintWindow, 1)->Image, nullptr);
         }},
        {"rectangles outside the window",
         [&] {
             Options.TextBlock0.Rect = {500, 500, 600, 600};
             Options.TextBlock1.Rect = {150, 40, 20, 10}; // turned inside out
             Options.TextBlock2.Rect = {-4000, -4000, 100000, 100000};
         },
         nullptr},
        {"fonts that fail",
         [&] {
             Options.TextBlock0.Font.FontHandle = nullptr;
             // Three kinds of bad handle: null above, a number that points to nothing here, and
             // below a real address that holds no font.
             Options.TextBlock1.Font.FontHandle = reinterpret_cast<HFONT>(0x1234);
             Options.TextBlock2.Font.FontHandle = reinterpret_cast<HFONT>(&Options);
         },
         nullptr},
        {"icon far outside",
         [&] {
             Options.PicXY = {-100000, 100000};
         },
         nullptr},
    };
    const TOptions saved = Options;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Options is global, so each case starts again from the good settings and only its own
        // change is at work.
        Options = saved;
        c.Set();
        Answer(27612, FeedAnswer::Ok(Feed("Saint+Petersburg")));
        const auto window = Make(27612);
        // The window must be visible before the refresh so that the painting with the bad settings
        // takes place as well.
        window->MainWindow->SetVisible(1);
        window->UpdateForecast();
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(TextsOf(window->MainWindow, window->TextLayer), DayTexts("Saint Petersburg"));
        EXPECT_NE(backend->Image(window->MainWindow->GetHandle()), nullptr);
        // Cases without a check of their own only need the texts and the painted image to be
        // there.
        if (c.Verify) {
            c.Verify(*window);
        }
    }
    Options = saved;
}

} // namespace
} // namespace nimbora::test
