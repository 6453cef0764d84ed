#pragma once
// The nimbora command's format: a template expanded for one period of a feed file.
//
// Threads: the command's one thread.

#include <string>
#include <vector>

namespace nimbora {

// "format TEMPLATE FILE [--period day|night|0|1|2|3]" (args after "format"): the expanded
// template as raw bytes and a newline on standard output.
int RunFormatCommand(const std::vector<std::string>& args);

} // namespace nimbora
