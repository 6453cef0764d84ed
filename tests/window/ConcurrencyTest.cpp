// Refresh threads: five windows at once, each with its own town and load time, and windows
// that go while their refresh is still out.

#include "host/SystemServices.h"
#include "lang/AnsiText.h"
#include "net/CurlHttpClient.h"
#include "net/DownloadCancel.h"
#include "settings/Options.h"
#include "shell/veskelex/WindowSystem.h"
#include "tests/window/WindowTest.h"

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

// The hint's last line.
std::string LoadedLine(const std::string& hint) {
    return hint.substr(hint.rfind('\r') + 1);
}

class Concurrency : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        UseExtendedHint(true);
    }
};

TEST_F(Concurrency, FiveWindowsRefreshedAtOnceEachShowTheirOwnTownAndLoadTime) {
    using std::chrono::milliseconds;
    // Towns 2 and 4 fail and fall back on caches of their own age; the others load fresh
    // feeds. The answers come in another order than the requests.
    const int delays[5] = {150, 80, 20, 110, 50};
    std::vector<std::unique_ptr<TWeatherVeskelWND>> windows;
    for (int i = 0; i < 5; ++i) {
        const std::int32_t town = 101 + i;
        const std::string name = "Town+" + std::to_string(town);
        if (i % 2 == 1) {
            std::tm local{};
            local.tm_year = 100 + i;
            local.tm_mon = i;
            local.tm_mday = 10 + i;
            local.tm_hour = 3 + i;
            local.tm_min = 7 * i;
            local.tm_isdst = -1;
            PlantCache(town, Feed(name), std::mktime(&local));
            Answer(town, FeedAnswer::Status(500, "down"), milliseconds(delays[i]));
        } else {
            Answer(town, FeedAnswer::Ok(Feed(name)), milliseconds(delays[i]));
        }
        windows.push_back(Make(town, 100, 50 + 100 * i));
    }
    for (const auto& window : windows) {
        window->UpdateForecast();
    }
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(WindowSystem::StartedOrStandIn().RunningWorkers(), 0);
    EXPECT_EQ(Requests(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const std::int32_t town = 101 + i;
        TWeatherVeskelWND& window = *windows[static_cast<std::size_t>(i)];
        const std::vector<std::string> texts = TextsOf(window.MainWindow, window.TextLayer);
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[0], "Town " + std::to_string(town));
        const Layer* hint = LayerAt(window.HintWindow, 1);
        ASSERT_NE(hint, nullptr);
        ASSERT_EQ(hint->Texts.size(), 1u);
        // "Загружено " decoded, then the own cache file's time.
        EXPECT_EQ(LoadedLine(hint->Texts[0].Text),
                  "Загружено " + LoadedText(Modified(CacheFile(town))));
    }
    // The two old caches give two different times, neither today's.
    EXPECT_NE(LoadedLine(LayerAt(windows[1]->HintWindow, 1)->Texts[0].Text),
              LoadedLine(LayerAt(windows[3]->HintWindow, 1)->Texts[0].Text));
}

TEST_F(Concurrency, AWindowDestroyedWhileItsDownloadStallsGoesAtOnceWithItsThread) {
    // Without the cancel the stalled download would hold Destroy for half a minute.
    TTransferLimits slow;
    slow.ConnectTimeoutMs = 30000;
    slow.LowSpeedTimeS = 30;
    SetDefaultTransferLimits(slow);
    Answer(7, FeedAnswer::Raw("", FeedAnswer::End::Stall));
    Answer(8, FeedAnswer::Ok(Feed("Other")));
    auto stalled = Make(7);
    auto other = Make(8, 300, 50);
    stalled->UpdateForecast();
    ASSERT_TRUE(WaitForRequests(1, std::chrono::seconds(10)));

    module.DownloadCancel.Cancel(); // as stopping the module does before it frees the windows
    const auto start = std::chrono::steady_clock::now();
    stalled.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // No thread is left: the server's end of the connection goes once the client has hung up.
    ASSERT_TRUE(WaitIdle(5000));
    EXPECT_EQ(WindowSystem::StartedOrStandIn().RunningWorkers(), 0);
    EXPECT_EQ(WindowSystem::StartedOrStandIn().PendingPosts(), 0u);
    // The other window saw nothing of it.
    EXPECT_EQ(TextsOf(other->MainWindow, other->TextLayer).size(), 0u);
    EXPECT_EQ(WindowSystem::StartedOrStandIn().SkinnedWindows().size(), 2u);
}

TEST_F(Concurrency, ACompletionQueuedForADestroyedWindowIsDropped) {
    Answer(7, FeedAnswer::Ok(Feed("Gone")));
    auto window = Make(7);
    auto other = Make(8, 300, 50);
    window->UpdateForecast();
    // The thread has ended and its completion waits in the queue.
    for (int i = 0; i < 2000 && WindowSystem::StartedOrStandIn().PendingPosts() == 0; ++i) {
        WaitForRequests(2, std::chrono::milliseconds(5));
    }
    ASSERT_EQ(WindowSystem::StartedOrStandIn().PendingPosts(), 1u);
    window.reset();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(WindowSystem::StartedOrStandIn().PendingPosts(), 0u);
    EXPECT_EQ(TextsOf(other->MainWindow, other->TextLayer).size(), 0u);
}

TEST_F(Concurrency, OnlyTheRunningRefreshCompletesTheWindow) {
    auto gate = std::make_shared<Gate>();
    Answer(7, FeedAnswer::Ok(Feed("Mine")), std::chrono::milliseconds(0), gate);
    const auto window = Make(7);
    const HWND handle = window->MainWindow->GetHandle();
    // Before any refresh, and from a thread object that is not the window's, a completion
    // message does nothing.
    EXPECT_EQ(TWeatherVeskelWND::WindowProcThunk(handle, kUpdateDoneMessage, 0, 0), 0);
    window->UpdateForecast();
    ASSERT_TRUE(PostMessageA(handle, kUpdateDoneMessage, 0x1234, 0));
    WindowSystem::StartedOrStandIn().Drain();
    EXPECT_NE(window->UpdateThread, nullptr);
    EXPECT_TRUE(TextsOf(window->MainWindow, window->TextLayer).empty());
    // A window without the object in its user data ignores every message.
    VeskelWND* stranger =
        CreateVeskelWND(0, 0, 1, 1, VWF_STANDARD, &TWeatherVeskelWND::WindowProcThunk, 1, 0);
    ASSERT_NE(stranger, nullptr);
    EXPECT_EQ(SendMessageA(stranger->GetHandle(), kUpdateDoneMessage, 0, 0), 0);
    EXPECT_EQ(SendMessageA(stranger->GetHandle(), WM_COMMAND, 1026, 0), 0);

    ASSERT_TRUE(WaitForRequests(1, std::chrono::seconds(10)));
    gate->Open();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Requests(), 1u);
    EXPECT_EQ(window->UpdateThread, nullptr);
    EXPECT_EQ(TextsOf(window->MainWindow, window->TextLayer).size(), 3u);
}

} // namespace
} // namespace nimbora::test
