#pragma once
// The nimbora command's show: a town's forecast, loaded as the plug-in loads it.
//
// Threads: any one thread; it downloads with its own parameters.

#include <string>
#include <vector>

namespace nimbora {

// "show TOWNID [--format TEMPLATE] [--proxy HOST:PORT | --direct] [--proxy-user NAME]
// [--json]" (args after "show"): loads the town's feed as the plug-in does (download, cache
// file in the temporary folder) and prints the template, the build's default text template
// unless told, expanded for the day period. Without --proxy it goes through the installed
// feed service (cli/FeedService.h) unless --direct says not to. The proxy password comes from the
// environment variable NIMBORA_PROXY_PASSWORD only. --json prints {"text": ..., "tooltip": ...},
// the tooltip holding the four periods, for a status bar. Line breaks of the texts are written as
// line feeds. Exit status 0 when a forecast was shown, 1 when there is none.
int RunShowCommand(const std::vector<std::string>& args);

} // namespace nimbora
