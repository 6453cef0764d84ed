#pragma once
// The forecast window of one town: a skinned window with the background picture, the
// condition icon and a canvas with three text blocks, and its hint (a plain tooltip, or a
// second skinned window with one small icon per period when the hint background exists).
// A load that brings no new feed arms the window's next try (window/RetrySchedule.h), which
// the module's refresh timer starts, and the hint of a window left without a forecast says
// why (window/LoadFailure.h).
//
// Threads: everything here runs on the shell's user-interface thread. The only exception is
// the download of a TUpdateTHread (window/TUpdateTHread.h), which hands its result back by a
// posted message that WindowProcThunk turns into AfterLoad.

#include "forecast/Forecast.h"
#include "host/SystemServices.h"
#include "host/VeskelEx.h"
#include "host/VeskelSDK.h"
#include "net/LoadForecastXML.h"
#include "settings/ModuleState.h"
#include "settings/Options.h"
#include "window/RetrySchedule.h"
#include "window/WindowGroup.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace nimbora {

class TUpdateTHread;

// A failure of one of the window's operations, with the text to show.
class TWindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The private message by which a refresh thread reports its end to the main window; wParam
// carries the thread object, so that a stale completion is recognised.
constexpr UINT kUpdateDoneMessage = WM_USER + 1;

class TWeatherVeskelWND {
public:
    // Makes the hidden window at screen point (x, y), with the shell's record, the settings
    // and the proxy of `module`, and with a hint window when module.Options.UseExtHint;
    // throws TWindowError with one of the three creation messages. Nothing is left behind
    // when it throws. Both `module` and `group` outlive the window.
    TWeatherVeskelWND(TModuleState& module, TWindowGroup& group, std::int32_t x, std::int32_t y,
                      std::int32_t townId);
    // Destroy: ends both windows; waits for a running refresh thread and drops its result.
    ~TWeatherVeskelWND();
    TWeatherVeskelWND(const TWeatherVeskelWND&) = delete;
    TWeatherVeskelWND& operator=(const TWeatherVeskelWND&) = delete;

    // Starts a refresh: the loading icon, then the download on a refresh thread, whichever
    // hint is in use. Nothing while a refresh thread of this window runs.
    void UpdateForecast();
    // Opens the town's detail page in the browser; a box says so when none opens it.
    void OpenURL();
    // A try after a failed load is due at the shell's tick count `now`.
    bool RetryDue(std::uint32_t now) const { return retry_.Due(now); }
    // The main window's rectangle on the screen.
    void GetWinRect(RECT& rect) const;
    void UpdateHint();
    void UpdateHintEx();
    // Completion of the refresh thread, on the user-interface thread.
    void AfterLoad();

    // The main window's procedure: finds the object in the handle's user data.
    static LRESULT VESKEL_STDCALL WindowProcThunk(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam);
    // Mouse input, the context menu's commands and the end of a move. Always 0.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Builds, tracks and destroys the context menu.
    void ShowMenu();

    std::int32_t PictureIndex = 0;
    std::int32_t IconLayer = 0;
    std::int32_t TextLayer = 0;
    VeskelWND* MainWindow = nullptr;
    VeskelWND* HintWindow = nullptr;
    TForecasts Forecasts{};
    std::string DetailURL;
    std::int32_t TownID = 0;
    HWND HostWindow = nullptr;
    const char* ModuleName = nullptr;
    std::unique_ptr<TUpdateTHread> UpdateThread;

private:
    // Shows the feed of a load, or the load-error text with the hint that says why none came;
    // a load without a new feed arms the next try.
    void ApplyForecast(const TForecastText& result);
    // The failed load's hint, in the plain or the extended hint.
    void ShowFailureHint(const std::string& text);
    // Where the load asked: the proxy (the feed service), else the feed's host.
    std::string FailureAddress() const;
    // The local time of the next try, HH:MM.
    std::string NextTryText() const;
    void DrawTextBlock(const TTextBlock& block);
    std::string HintText() const;
    // The load-error text, or the message of a failed step, in the first block's rectangle.
    void DrawFailure(const char* message);
    // The period the window shows: the day period, else the first one.
    const TForecast& DisplayedPeriod() const;
    void ReleaseWindows();
    // Traces why the feed was not kept in the cache, once for each cause in a row: a full
    // disk is said once, not at every refresh; a kept feed ends the row.
    void ReportCacheProblem(const std::string& problem);

    TModuleState& module_;
    TWindowGroup& group_;
    TRetrySchedule retry_;

    // The handles of both windows, taken at creation: they tell whether the shell has ended
    // a window (and its object) before this object was destroyed.
    HWND mainHandle_ = nullptr;
    HWND hintHandle_ = nullptr;
    std::string reportedCacheProblem_;
};

// Icon files: IconFolder + "\" + number + ".png" (or "s.png" for the hint's small icons).
std::string IconPath(const TOptions& options, int icon);
std::string SmallIconPath(const TOptions& options, int icon);
// The icon shown while a refresh loads.
std::string LoadingIconPath(const TOptions& options);

// A hint background names a file, read the way the window library reads picture paths: the
// module's choice of the extended hint.
bool HintPictureExists(const char* path);

} // namespace nimbora
