#pragma once
// Windows that the store holds no position for are placed on the free desktop before the
// plug-in starts: at a first start, and for a town added later (by `veskel config`, the
// dialog or a script) when the plug-in starts again. Positions the store holds are kept: the
// user chose them.
//
// The plug-in's defaults file (SeedStore.h) says which settings make a window and where it
// stands, in a group of its own:
//
//   [Windows]
//   Keys=tounid X Y;tounid2 X2 Y2      per window: the key that shows it when above 0, and
//                                      the keys of its position
//   Picture=BackPic                    the setting whose picture gives a window its size
//
// Each window the store shows without a position gets one from PlaceNewWindows
// (shell/veskelex/NewWindowPlace.h), inside the backend's free area and clear of the windows
// that stand where the store says; the positions are written into the store, under its lock,
// so the plug-in reads them as any other, the dialog shows them, and the next start keeps
// them. Without a defaults file, a [Windows] group or a desktop that tells its free area,
// nothing is placed.
//
// Threads: the user-interface thread, while the plug-in is not running.

#include "host/VeskelSDK.h"
#include "shell/veskelex/Backend.h"

#include <ostream>
#include <string>

namespace nimbora::shell {

// Places what needs it as above; says on `err` what went wrong (a store it cannot write).
void PlaceNewWindowsInStore(const std::string& defaultsPath, const TPluginInfo* info,
                            const std::string& storePath, Backend& backend, std::ostream& err);

} // namespace nimbora::shell
