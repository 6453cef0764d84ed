#pragma once
// The veskel program run as a user without a display runs it: neither DISPLAY nor
// WAYLAND_DISPLAY reaches it, and a run that hangs is ended after a minute.

#include "tests/support/Process.h"

#include <string>
#include <vector>

namespace nimbora::test {

using Outcome = ProcessResult;

// `input` is its standard input.
Outcome Veskel(const std::vector<std::string>& args, const std::string& input = "");

} // namespace nimbora::test
