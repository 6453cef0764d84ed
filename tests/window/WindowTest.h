#pragma once
// Common ground of the forecast-window tests: the shell stand-in's window system with the
// offscreen backend on the test thread, a skin drawn by the test (background, icons, hint
// background), the settings a window reads, a loopback feed server that answers each town
// with its own feed and delay, and a private temporary folder for the cache files.

#include "forecast/Forecast.h"
#include "host/VeskelSDK.h"
#include "settings/ModuleState.h"
#include "shell/backends/offscreen/OffscreenBackend.h"
#include "shell/veskelex/LayerStack.h"
#include "tests/support/FeedServer.h"
#include "tests/support/TempFolder.h"
#include "window/TWeatherVeskelWND.h"
#include "window/WindowGroup.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nimbora::test {

using namespace nimbora::shell;

// The texts of the build under test, as UTF-8.
struct BuildTexts {
    const char* LoadError;
    const char* DayName; // %tod% of a day period
};
const BuildTexts& Texts();

// The test skin: icon k is a disk of IconColor(k); the small icons are the same at half size.
struct Color {
    int R, G, B;
};
Color IconColor(int icon);
inline constexpr Color kBackColor{20, 40, 120};
inline constexpr Color kHintBackColor{20, 80, 40};
inline constexpr int kBackWidth = 160;
inline constexpr int kBackHeight = 90;

// One period of a test feed.
struct Period {
    int Hour;
    int Tod;
    int TemperatureMax;
    int Cloudiness = 2;
    int Precipitation = 10;
};
// The four periods the tests use unless they say otherwise: night, morning, day, evening.
std::vector<Period> UsualPeriods();
// A feed the reader accepts: a TOWN element with the town name (URL-encoded as feeds have it)
// and the periods, padded to the length the reader asks for.
std::string Feed(const std::string& sname, const std::vector<Period>& periods = UsualPeriods());
// The icon number the reader derives for a period.
int IconOf(const Period& period);
// When the file at path was last modified (a failure of the test when it is missing).
std::time_t Modified(const std::string& path);

// A latch the server's answer can wait at until the test opens it.
class Gate {
public:
    void Open();
    // False when the time-out passed with the gate closed.
    bool Wait(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// The module's side of the windows: counts the commands that act on every window.
struct RecordingGroup final : TWindowGroup {
    void EndMove() override { ++EndMoves; }
    void UpdateAll() override { ++UpdateAlls; }
    void OpenAll() override { ++OpenAlls; }
    int EndMoves = 0;
    int UpdateAlls = 0;
    int OpenAlls = 0;
};

class WindowTest : public ::testing::Test {
private:
    // Before the server, so that the server's threads, which read them, end first.
    struct Answered {
        FeedAnswer Answer;
        std::chrono::milliseconds Delay{0};
        std::shared_ptr<test::Gate> Gate;
    };
    std::mutex answersMutex_;
    std::map<std::int32_t, Answered> answers_;

protected:
    void SetUp() override;
    void TearDown() override;

    // The answer for one town id, after `delay`, and after `gate` opened when one is given.
    void Answer(std::int32_t townId, FeedAnswer answer,
                std::chrono::milliseconds delay = std::chrono::milliseconds(0),
                std::shared_ptr<Gate> gate = nullptr);
    // With the extended hint the hint background exists; without it HintBAck names no file.
    void UseExtendedHint(bool on);
    // The window of a town at a point; the settings as they stand now, the extended hint
    // chosen as the module chooses it (the hint background is a file).
    std::unique_ptr<TWeatherVeskelWND> Make(std::int32_t townId, std::int32_t x = 100,
                                            std::int32_t y = 50);

    // The window system's view of a window object.
    static const std::map<int, Layer>& Layers(VeskelWND* window);
    static const Layer* LayerAt(VeskelWND* window, int index);
    // The texts drawn into a canvas layer, UTF-8; empty when there is no such layer.
    static std::vector<std::string> TextsOf(VeskelWND* window, int index);
    // The plain tooltip over layer 0, code-page bytes.
    static std::string Tooltip(VeskelWND* window);
    // Runs the loop until nothing is posted and no refresh thread runs.
    static bool WaitIdle(unsigned milliseconds = 10000);

    std::string IconFile(int icon) const; // as the window names it: folder + "\" + k + ".png"
    std::string SmallIconFile(int icon) const;
    std::string LoadingIconFile() const { return IconFile(9); }
    // Plants a cache file for the town, as an earlier run left it, with its time.
    void PlantCache(std::int32_t townId, const std::string& feed, std::time_t modified);
    std::string CacheFile(std::int32_t townId) const;
    // Requests the windows made (the server's count less the fixture's own).
    std::size_t Requests() const;
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

    TempFolder temp;
    FeedServer server;
    // The module's state the windows read, and the names the settings have in it.
    TModuleState module;
    TOptions& Options = module.Options;
    TDownloadParams& DownloadParams = module.DownloadParams;
    RecordingGroup group;
    OffscreenBackend* backend = nullptr;
    THostInfo hostInfo{};
    TModuleEntry moduleEntry{};
    std::string skin; // the skin's folder
    std::string hintBack;

private:
    void WarmUpServer();

    std::vector<HFONT> fonts_;
    std::size_t warmUpRequests_ = 0;
};

// A date-time as the hint's "%loaded%" writes it.
std::string LoadedText(std::time_t modified);

} // namespace nimbora::test
