#pragma once

#include <string>
#include <vector>

namespace nimbora {

// "format TEMPLATE FILE [--period day|night|0|1|2|3]" (args after "format"): the expanded
// template as raw bytes and a newline on standard output.
int RunFormatCommand(const std::vector<std::string>& args);

} // namespace nimbora
