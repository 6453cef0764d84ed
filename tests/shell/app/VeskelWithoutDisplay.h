#pragma once
// The veskel program run as a user without a display runs it: neither DISPLAY nor
// WAYLAND_DISPLAY reaches it, and a run that hangs is ended after a minute.

#include <string>
#include <vector>

namespace nimbora::test {

struct Outcome {
    int status = -1; // exit status, or -1 when it did not exit normally
    std::string out;
    std::string err;
};

// `input` is its standard input.
Outcome Veskel(const std::vector<std::string>& args, const std::string& input = "");

// The whole file, or "" when it cannot be read.
std::string FileText(const std::string& path);

} // namespace nimbora::test
