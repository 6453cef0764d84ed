#pragma once
// The running plug-in: the module's state, its five forecast windows (one per town slot) and
// what it does with all of them: refresh every town, open every detail page, move the group
// after the first window, and save the positions. InitGlobalModule makes the one module and
// DoneModule ends it, so a second start begins from a fresh one.
//
// Threads: the user-interface thread only.

#include "host/Platform.h"
#include "host/VeskelSDK.h"
#include "plugin/ClockJump.h"
#include "settings/ModuleState.h"
#include "window/TWeatherVeskelWND.h"
#include "window/WindowGroup.h"

#include <array>
#include <memory>
#include <string>

namespace nimbora {

class TNimboraModule final : public TWindowGroup {
public:
    TNimboraModule() = default;
    // Stop.
    ~TNimboraModule();
    TNimboraModule(const TNimboraModule&) = delete;
    TNimboraModule& operator=(const TNimboraModule&) = delete;

    // Copies the shell's record, reads the settings, makes the five windows in slot order,
    // refreshes and shows each one with a town, and arms the refresh timer on the first
    // window. An error while making a window shows the error box and ends the start there.
    void Start(const THostInfo& info);
    // Kills the timer, stops every download, frees the windows (each waits for its refresh
    // thread) and the fonts of the settings. Harmless twice.
    void Stop();

    void UpdateAll() override;
    // The refresh timer's tick: every town at one of the service's minutes or after a jump of
    // the clock (a suspend), else each window whose try after a failed load is due. One
    // refresh per window and tick at most.
    void RefreshTick();
    void OpenAll() override;
    // The end of a move: SavePositions.
    void EndMove() override;
    // The other windows follow the first one by the distance it moved since the last time.
    void GroupMove();
    // GroupMove, then every window's position into the store.
    void SavePositions();
    // The error box, announced to the shell's window.
    void ShowError(const std::string& text) const;

    TModuleState State;
    // Slots 1 to 5 at indices 0 to 4; empty until created.
    std::array<std::unique_ptr<TWeatherVeskelWND>, kTownSlots> WeatherWindows;

private:
    HWND TimerWindow() const;

    TClockJump clockJump_;
};

// The module that InitGlobalModule made and DoneModule has not ended yet, or none. The refresh
// timer's procedure finds it here.
extern std::unique_ptr<TNimboraModule> RunningModule;

} // namespace nimbora
