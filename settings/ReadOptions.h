#pragma once
// Reading the settings from the shell's store, once, when the module starts.
//
// Threads: the user-interface thread only (the store's calls belong to it).

#include "host/st_api.h"
#include "settings/ModuleState.h"
#include "settings/Options.h"

namespace nimbora {

// Reads every setting from the store of module.HostInfo into its Options, TownIDs,
// WindowPositions and the proxy fields of DownloadParams (the proxy password in clear, also
// when the store keeps it scrambled). Only reads.
void ReadOptions(TModuleState& module);

// Moves a proxy password that the store holds in clear into scrambled storage
// (base/store/StoreContract.h): the mark under its own key, the scrambled text under the
// scrambled key. Leaves a store without a password, or with a scrambled one, as it is.
void ScrambleStoredPassword(TModuleState& module);

// One text block: its template, its font (created; colours in drawing order) and its
// rectangle, from the section open for reading in `cfg`.
void ReadTextBlock(TCfgHandle& cfg, const char* formatKey, const char* fontKey, const char* rectKey,
                   TTextBlock& block);

} // namespace nimbora
