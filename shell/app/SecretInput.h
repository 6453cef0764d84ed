#pragma once
// A password read from standard input, for `veskel config KEY=-`: one line, taken byte for
// byte (no escapes are decoded; a carriage return before the line feed is dropped). At a
// terminal the prompt goes to the standard error and what is typed is not echoed; the echo
// comes back however the read ends, a signal included.
//
// Threads: the program's main thread.

#include "base/result/Result.h"

#include <cstddef>
#include <optional>
#include <string>

namespace nimbora::shell {

// The line, or a failure: standard input is empty or cannot be read, or the line is longer
// than maxBytes.
base::Result<std::string> ReadSecretLine(const std::string& prompt, std::size_t maxBytes);

} // namespace nimbora::shell
