#include "tests/feeds/service/ProgramRun.h"

#include "tests/support/Process.h"

#include <chrono>

namespace nimbora::test {

ProgramResult RunProgram(const std::vector<std::string>& argv, int timeoutSeconds) {
    ProgramResult result;
    if (argv.empty()) {
        return result;
    }
    const ProcessResult ran = RunProcess({argv[0], {argv.begin() + 1, argv.end()}}, {},
                                         std::chrono::seconds(timeoutSeconds));
    if (!ran.timedOut) {
        result.status = ran.termSignal != 0 ? 128 + ran.termSignal : ran.status;
    }
    result.out = ran.out;
    result.err = ran.err;
    return result;
}

} // namespace nimbora::test
