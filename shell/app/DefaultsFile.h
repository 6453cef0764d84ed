#pragma once
// What the readers of a plug-in's defaults file (SeedStore.h describes the file) share: the
// size it may have and the groups that more than one of them knows.
//
// Threads: any thread; constants only.

#include <cstddef>

namespace nimbora {

// A defaults file holds a few kilobytes.
constexpr std::size_t kMaxDefaultsBytes = 1024 * 1024;
// Where new windows go (NewWindowPlacing.h).
constexpr const char* kWindowsGroup = "Windows";
// How the settings dialog finds towns (TownChooserSetup.h).
constexpr const char* kTownSearchGroup = "Town search";

} // namespace nimbora
