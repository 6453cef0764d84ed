#pragma once
// The module's links to the shell: its copy of the host record and the store handle that
// every store call takes.
//
// Threads: the user-interface thread only. InitGlobalModule writes HostInfo; CfgHandle
// serves the store calls that read the settings and save the window positions.

#include "host/VeskelSDK.h"
#include "host/st_api.h"

namespace nimbora {

// Copy of the shell's record, taken once at start and never changed afterwards.
extern THostInfo HostInfo;
// Filled by the store's open calls; only the store reads it.
extern TCfgHandle CfgHandle;

} // namespace nimbora
