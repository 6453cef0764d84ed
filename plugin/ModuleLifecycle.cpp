// The plug-in's start and stop exports.

#include "host/SystemServices.h"
#include "host/VeskelSDK.h"
#include "net/DownloadCancel.h"
#include "plugin/RefreshSchedule.h"
#include "plugin/ShowError.h"
#include "plugin/WeatherWindows.h"
#include "settings/HostInfo.h"
#include "settings/Options.h"

#include <cstring>
#include <string>

namespace nimbora {
namespace {

// The size of the record the module copies: the whole record of this target.
constexpr std::size_t kHostInfoCopySize = sizeof(THostInfo);

HWND TimerWindow() {
    return WeatherWindows[0] ? WeatherWindows[0]->MainWindow->GetHandle() : nullptr;
}

} // namespace
} // namespace nimbora

extern "C" VESKEL_EXPORT void VESKEL_STDCALL InitGlobalModule(THostInfo* info) {
    using namespace nimbora;
    if (info == nullptr || info->Size < kHostInfoMinSize) {
        return;
    }
    // A start after a stop begins from a freshly loaded module.
    ResetOptions();
    AllowDownloads();
    std::memcpy(&HostInfo, info, kHostInfoCopySize);
    ReadOptions();
    Options.OnEndMove = &SavePositions;
    Options.OnOpenAll = &OpenAll;
    Options.OnUpdateAll = &UpdateAll;

    for (int slot = 1; slot <= kTownSlots; ++slot) {
        const auto i = static_cast<std::size_t>(slot - 1);
        try {
            WeatherWindows[i] = std::make_unique<TWeatherVeskelWND>(
                HostInfo, WindowPositions[i].x, WindowPositions[i].y, TownIDs[i]);
            if (TownIDs[i] > 0) {
                TraceLog(("Init: Start Update " + std::to_string(TownIDs[i])).c_str());
                WeatherWindows[i]->UpdateForecast();
                WeatherWindows[i]->MainWindow->SetVisible(1);
                Options.SeveralTowns = slot > 1;
            }
        } catch (const std::exception& error) {
            ShowError(std::string("Oops \r") + error.what());
            return;
        } catch (...) {
            ShowError("Oops \r");
            return;
        }
    }
    SetTimer(TimerWindow(), kRefreshTimerId, kRefreshTimerMilliseconds, &RefreshTimerProc);
}

extern "C" VESKEL_EXPORT void VESKEL_STDCALL DoneModule() {
    using namespace nimbora;
    if (HWND timerWindow = TimerWindow()) {
        KillTimer(timerWindow, kRefreshTimerId);
    }
    // A download stalled at the server must not hold the shell's exit.
    CancelDownloads();
    for (auto& window : WeatherWindows) {
        try {
            window.reset();
        } catch (...) {
            // the next window is freed all the same
        }
    }
    for (TTextBlock* block :
         {&Options.TextBlock0, &Options.TextBlock1, &Options.TextBlock2, &Options.HintBlock}) {
        if (block->Font.FontHandle != nullptr) {
            DeleteObject(block->Font.FontHandle);
            block->Font.FontHandle = nullptr;
        }
    }
}
