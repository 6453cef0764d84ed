#pragma once
// The module's state below its windows: its copy of the shell's record, the store handle, the
// settings as read at start, the towns and window positions, and the download parameters.
// The module (plugin/) owns one for as long as it runs: the start export makes it and the
// stop export drops it, so that a second start begins from a fresh one.
//
// Threads: the user-interface thread only. A refresh thread works on its own copy of
// DownloadParams and reads DownloadCancel (safe from any thread); it never touches the rest.

#include "host/Platform.h"
#include "host/VeskelSDK.h"
#include "host/st_api.h"
#include "net/DownloadCancel.h"
#include "net/DownloadParams.h"
#include "settings/Options.h"

#include <array>
#include <cstdint>

namespace nimbora {

struct TModuleState {
    // Copy of the shell's record, taken once at start and never changed afterwards.
    THostInfo HostInfo{};
    // Filled by the store's open calls; only the store reads it.
    TCfgHandle CfgHandle{};
    TOptions Options{};
    // Slot s at index s - 1; a slot shows a town when its id is positive.
    std::array<std::int32_t, kTownSlots> TownIDs{};
    std::array<POINT, kTownSlots> WindowPositions{};
    // The proxy fields from the settings; every download copies it and sets its own URL.
    TDownloadParams DownloadParams{};
    // Stops every download of the module's windows when the module stops.
    TDownloadCancel DownloadCancel;
    // Hover and leave notification has been asked for and not yet answered (one for all
    // windows).
    bool HoverTracking = false;
};

} // namespace nimbora
