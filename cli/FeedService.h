#pragma once
// Where the nimbora command reaches the local feed service that the installed widget uses,
// so that a status bar and the widget show the same forecast.
//
// Threads: any; reads the environment and the file system only.

#include <string>

namespace nimbora {

// The proxy that show goes through when it is given none: the local feed service, at the
// address in NIMBORA_FEEDS_ADDRESS or else the build's service address, when nimbora-feeds
// is installed beside this program (as the install and the package put it). Empty
// otherwise: the feed hosts, through the environment's proxy variables.
std::string InstalledServiceProxy();

} // namespace nimbora
