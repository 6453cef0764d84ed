#pragma once
// A program run to its end with its output captured, bounded in time.

#include <string>
#include <vector>

namespace nimbora::test {

struct ProgramResult {
    int Status = -1; // the exit status, 128 + signal, or -1 when it had to be killed
    std::string Out, Err;
};

ProgramResult RunProgram(const std::vector<std::string>& argv, int timeoutSeconds = 30);

} // namespace nimbora::test
