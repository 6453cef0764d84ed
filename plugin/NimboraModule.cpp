/*
 * Runs the plug-in between its start and its stop, around one State. Start fills State from the
 * shell's record and the settings, makes the windows and then arms a timer on the first one; each
 * timer tick reaches RefreshTick, which picks the windows to refresh. The end of a move makes the
 * other windows follow the first and writes the positions to the store. Stop ends things in the
 * order timer, downloads, windows, fonts, and the destructor runs it as well.
 */
#include "plugin/NimboraModule.h"

#include "host/SystemServices.h"
#include "host/st_api.h"
#include "plugin/RefreshSchedule.h"
#include "settings/ReadOptions.h"
#include "window/ShowError.h"
#include "window/WallClock.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>

namespace nimbora {
namespace {

// Clamps before narrowing, as the cast alone would change a value outside LONG: 2147483647 + 10
// stays 2147483647.
LONG Saturated(std::int64_t value) {
    return static_cast<LONG>(std::clamp<std::int64_t>(value, std::numeric_limits<LONG>::min(),
                                                      std::numeric_limits<LONG>::max()));
}

// The size of the record the module copies: the whole record of this target.
constexpr std::size_t kHostInfoCopySize = sizeof(THostInfo);

} // namespace

std::unique_ptr<TNimboraModule> RunningModule;

TNimboraModule::~TNimboraModule() {
    Stop();
}

void TNimboraModule::Start(const THostInfo& info) {
    // Copied first, because the error box and the store calls take the shell's window and store
    // from State.
    std::memcpy(&State.HostInfo, &info, kHostInfoCopySize);
    ReadOptions(State);
    ScrambleStoredPassword(State);
    State.Options.UseExtHint = HintPictureExists(State.Options.HintBAck);

    for (int slot = 1; slot <= kTownSlots; ++slot) {
        const auto i = static_cast<std::size_t>(slot - 1);
        try {
            WeatherWindows[i] =
                std::make_unique<TWeatherVeskelWND>(State, *this, State.WindowPositions[i].x,
                                                    State.WindowPositions[i].y, State.TownIDs[i]);
            if (State.TownIDs[i] > 0) {
                TraceLog(("Init: Start Update " + std::to_string(State.TownIDs[i])).c_str());
                WeatherWindows[i]->UpdateForecast();
                WeatherWindows[i]->MainWindow->SetVisible(1);
                // The last slot with a town decides: towns in slots 1 and 3 leave this true, a
                // town in slot 1 alone leaves it false.
                State.Options.SeveralTowns = slot > 1;
            }
        } catch (const std::exception& error) {
            ShowError(std::string("Oops \r") + error.what());
            // Leaves the timer unarmed and the later slots empty; the windows already made stay
            // until Stop.
            return;
        } catch (...) {
            ShowError("Oops \r");
            return;
        }
    }
    // Sets the mark, so the first timer tick is measured from here. The first window exists by
    // now, since a failure in the loop returns early.
    clockJump_.Tick(WallMilliseconds(), GetTickCount());
    SetTimer(TimerWindow(), kRefreshTimerId, kRefreshTimerMilliseconds, &RefreshTimerProc);
}

void TNimboraModule::RefreshTick() {
    const DWORD now = GetTickCount();
    // Called on every tick, also at a refresh minute, so that the mark stays one timer period old
    // at most.
    const bool jumped = clockJump_.Tick(WallMilliseconds(), now);
    const bool all = jumped || IsRefreshTime();
    for (std::size_t i = 0; i < WeatherWindows.size(); ++i) {
        TWeatherVeskelWND* window = WeatherWindows[i].get();
        // With all set, RetryDue is not asked, and either way a window gets a single
        // UpdateForecast.
        if (State.TownIDs[i] > 0 && window != nullptr && (all || window->RetryDue(now))) {
            window->UpdateForecast();
        }
    }
}

void TNimboraModule::Stop() {
    // The timer goes before the windows: once the first window is freed, TimerWindow returns null
    // and the timer could not be named.
    if (HWND timerWindow = TimerWindow()) {
        KillTimer(timerWindow, kRefreshTimerId);
    }
    // A download stalled at the server must not hold the shell's exit.
    State.DownloadCancel.Cancel();
    for (auto& window : WeatherWindows) {
        try {
            window.reset();
        } catch (...) {
            // the next window is freed all the same
        }
    }
    TOptions& options = State.Options;
    for (TTextBlock* block :
         {&options.TextBlock0, &options.TextBlock1, &options.TextBlock2, &options.HintBlock}) {
        if (block->Font.FontHandle != nullptr) {
            DeleteObject(block->Font.FontHandle);
            // Cleared so that a second Stop, such as the destructor's after an explicit one, does
            // not delete the font again.
            block->Font.FontHandle = nullptr;
        }
    }
}

// Null while the first slot is empty, which Stop takes as no timer to kill.
HWND TNimboraModule::TimerWindow() const {
    return WeatherWindows[0] ? WeatherWindows[0]->MainWindow->GetHandle() : nullptr;
}

void TNimboraModule::UpdateAll() {
    for (std::size_t i = 0; i < WeatherWindows.size(); ++i) {
        if (State.TownIDs[i] > 0 && WeatherWindows[i]) {
            WeatherWindows[i]->UpdateForecast();
        }
    }
}

void TNimboraModule::OpenAll() {
    for (std::size_t i = 0; i < WeatherWindows.size(); ++i) {
        if (State.TownIDs[i] > 0 && WeatherWindows[i]) {
            WeatherWindows[i]->OpenURL();
        }
    }
}

void TNimboraModule::EndMove() {
    SavePositions();
}

void TNimboraModule::GroupMove() {
    if (!WeatherWindows[0]) {
        return;
    }
    RECT r{};
    WeatherWindows[0]->GetWinRect(r);
    // A reference to where the first window stood at the last call, so the distance must be taken
    // before it is overwritten.
    POINT& first = State.WindowPositions[0];
    if (r.left == first.x && r.top == first.y) {
        return;
    }
    // Positions come from the store and may be anything: the sums saturate.
    const std::int64_t dx = std::int64_t{r.left} - first.x;
    const std::int64_t dy = std::int64_t{r.top} - first.y;
    first = POINT{r.left, r.top};
    for (std::size_t i = 1; i < WeatherWindows.size(); ++i) {
        if (!WeatherWindows[i]) {
            continue;
        }
        // Shifts the window from where it is now, not from its stored position. If the first went
        // from (100, 50) to (130, 40), one at (300, 200) goes to (330, 190).
        WeatherWindows[i]->GetWinRect(r);
        POINT& position = State.WindowPositions[i];
        position = POINT{Saturated(r.left + dx), Saturated(r.top + dy)};
        WeatherWindows[i]->MainWindow->SetPosition(position.x, position.y);
    }
}

void TNimboraModule::SavePositions() {
    GroupMove();
    const TConfigStore store = State.HostInfo.ConfigStore;
    OpenCFGw(store, &State.CfgHandle);
    FindSection(SectionName, kSectionWrite, &State.CfgHandle);
    for (std::size_t i = 0; i < WeatherWindows.size(); ++i) {
        if (!WeatherWindows[i]) {
            continue;
        }
        RECT r{};
        WeatherWindows[i]->GetWinRect(r);
        // Caught per window, so one failed write neither skips the later windows nor the closing
        // of the store.
        try {
            const auto slot = static_cast<std::int32_t>(i + 1);
            SetCFGInt(KeyName("X", slot).c_str(), r.left, &State.CfgHandle);
            SetCFGInt(KeyName("Y", slot).c_str(), r.top, &State.CfgHandle);
        } catch (...) {
            ShowError("new coord ERROR");
        }
    }
    CloseCFGw(store, 0, &State.CfgHandle);
}

void TNimboraModule::ShowError(const std::string& text) const {
    // Qualified to reach the free function, as the plain name would find this member.
    nimbora::ShowError(State.HostInfo.HostWindow, text);
}

} // namespace nimbora
