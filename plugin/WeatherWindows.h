#pragma once
// The module's five forecast windows, one per town slot, and what the module does with all
// of them: refresh every town, open every detail page, move the group after the first
// window, and save the positions.
//
// Threads: the user-interface thread only.

#include "window/TWeatherVeskelWND.h"

#include <array>
#include <memory>

namespace nimbora {

// Slots 1 to 5 at indices 0 to 4; empty until created.
extern std::array<std::unique_ptr<TWeatherVeskelWND>, kTownSlots> WeatherWindows;

void UpdateAll();
void OpenAll();
// The other windows follow the first one by the distance it moved since the last time.
void GroupMove();
// GroupMove, then every window's position into the store.
void SavePositions();

} // namespace nimbora
