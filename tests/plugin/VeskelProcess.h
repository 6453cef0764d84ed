#pragma once
// The veskel program running a script with a plug-in, as a user runs it, on the tests' one
// process runner (tests/support/Process.h).

#include "tests/support/Process.h"

#include <chrono>
#include <string>

namespace nimbora::test {

using VeskelOutcome = ProcessResult;

// veskel run --offscreen --config-dir CONFIG --script (the lines) PLUGIN, waiting for its end
// (killed after `limit`, which err then says first).
VeskelOutcome RunScript(const std::string& plugin, const std::string& configDir,
                        const std::string& script,
                        std::chrono::milliseconds limit = std::chrono::seconds(60));

} // namespace nimbora::test
