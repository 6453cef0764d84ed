#pragma once
// veskel describe: the plug-in's title, description and settings table. Needs only the
// GetPluginInfo export; the plug-in is not started.

#include <ostream>
#include <string>

namespace nimbora {

int Describe(const std::string& plugin, std::ostream& out, std::ostream& err);

} // namespace nimbora
