#pragma once
// The nimbora command's parse: a feed file's forecast as JSON.
//
// Threads: the command's one thread.

#include <string>
#include <vector>

namespace nimbora {

// "parse FILE" (args after "parse"): the parsed feed as JSON on standard output.
int RunParseCommand(const std::vector<std::string>& args);

} // namespace nimbora
