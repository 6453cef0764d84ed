#pragma once
// The check a plug-in file passes before the loader maps it. The loader maps the file's
// segments as its program headers declare them; a segment that reaches past the end of the
// file (a copy cut short) kills the process with SIGBUS when it is touched. The check reads
// the headers only (without waiting on a FIFO or following anything but a regular file) and
// leaves everything else to the loader.
//
// Threads: any thread; no shared state.

#include <string>

namespace nimbora::shell {

// Empty when the file may go to the loader; otherwise what is wrong with it.
std::string CheckPluginFile(const std::string& file);

} // namespace nimbora::shell
