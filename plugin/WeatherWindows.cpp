/*
 * Keeps the windows in one global array and runs the group actions over it, skipping empty slots.
 * TownIDs and WindowPositions are matched to it by index. Refreshing and opening pages also need a
 * positive town id, while moving and saving cover windows without a town. SavePositions runs
 * GroupMove first, so the store gets the places the windows have after following.
 */
#include "plugin/WeatherWindows.h"

#include "host/st_api.h"
#include "plugin/ShowError.h"
#include "settings/HostInfo.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace nimbora {
namespace {

// Values beyond LONG stop at its nearest limit: -2147483648 - 5 stays -2147483648.
LONG Saturated(std::int64_t value) {
    return static_cast<LONG>(std::clamp<std::int64_t>(value, std::numeric_limits<LONG>::min(),
                                                      std::numeric_limits<LONG>::max()));
}

} // namespace

std::array<std::unique_ptr<TWeatherVeskelWND>, kTownSlots> WeatherWindows;

void UpdateAll() {
    for (std::size_t i = 0; i < WeatherWindows.size(); ++i) {
        if (TownIDs[i] > 0 && WeatherWindows[i]) {
            WeatherWindows[i]->UpdateForecast();
        }
    }
}

void OpenAll() {
    for (std::size_t i = 0; i < WeatherWindows.size(); ++i) {
        if (TownIDs[i] > 0 && WeatherWindows[i]) {
            WeatherWindows[i]->OpenURL();
        }
    }
}

void GroupMove() {
    if (!WeatherWindows[0]) {
        return;
    }
    RECT r{};
    WeatherWindows[0]->GetWinRect(r);
    POINT& first = WindowPositions[0];
    // Without a move since the last call the others are left alone, so repeated calls do not shift
    // them again.
    if (r.left == first.x && r.top == first.y) {
        return;
    }
    // Positions come from the store and may be anything: the sums saturate.
    const std::int64_t dx = std::int64_t{r.left} - first.x;
    const std::int64_t dy = std::int64_t{r.top} - first.y;
    // Stored only after dx and dy are taken, since first refers to the old position; it is the
    // base for the next move.
    first = POINT{r.left, r.top};
    for (std::size_t i = 1; i < WeatherWindows.size(); ++i) {
        if (!WeatherWindows[i]) {
            continue;
        }
        WeatherWindows[i]->GetWinRect(r);
        // From (10, 10) with the first window moved by (5, -3), this gives (15, 7).
        WindowPositions[i] = POINT{Saturated(r.left + dx), Saturated(r.top + dy)};
        WeatherWindows[i]->MainWindow->SetPosition(WindowPositions[i].x, WindowPositions[i].y);
    }
}

void SavePositions() {
    GroupMove();
    OpenCFGw(HostInfo.ConfigStore, &CfgHandle);
    FindSection(SectionName, kSectionWrite, &CfgHandle);
    for (std::size_t i = 0; i < WeatherWindows.size(); ++i) {
        if (!WeatherWindows[i]) {
            continue;
        }
        RECT r{};
        WeatherWindows[i]->GetWinRect(r);
        // A failure here is reported and the loop goes on, so the store is still closed below.
        try {
            const auto slot = static_cast<std::int32_t>(i + 1);
            SetCFGInt(KeyName("X", slot).c_str(), r.left, &CfgHandle);
            SetCFGInt(KeyName("Y", slot).c_str(), r.top, &CfgHandle);
        } catch (...) {
            ShowError("new coord ERROR");
        }
    }
    CloseCFGw(HostInfo.ConfigStore, 0, &CfgHandle);
}

} // namespace nimbora
