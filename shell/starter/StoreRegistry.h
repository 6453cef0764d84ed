#pragma once
// The shell's side of the configuration store: which key file belongs to which store handle.
// The host program opens a plug-in's store before it starts the plug-in and hands the handle
// over in THostInfo.ConfigStore.
//
// Threads: any thread; the registry is locked. A pointer from StarterStorePath dies when any
// thread closes its handle; the copy from RegisteredStorePath does not.

#include "host/VeskelSDK.h"

#include <string>

extern "C" {
// Registers the key file at path (it need not exist yet; its folder is created when the store
// is first written). A nonzero handle, or 0 for a null or empty path. Every call gives a new
// handle, also for a path already registered.
TConfigStore StarterOpenStore(const char* path);
// Forgets the handle. A store still open on it keeps its file and can still be written.
void StarterCloseStore(TConfigStore store);
// The path of a registered handle, valid until StarterCloseStore; nullptr if unknown.
const char* StarterStorePath(TConfigStore store);
}

namespace nimbora::shell {

// The path of a registered handle; empty if unknown.
std::string RegisteredStorePath(TConfigStore store);

} // namespace nimbora::shell
