#pragma once
// veskel describe: the plug-in's title, description and settings table. Needs only the
// GetPluginInfo export; the plug-in is not started.
//
// Threads: the program's main thread; no window system runs.

#include <ostream>
#include <string>

namespace nimbora::shell {

int Describe(const std::string& plugin, std::ostream& out, std::ostream& err);

} // namespace nimbora::shell
