/*
 * Runs a program through RunProcess within a time limit and folds the ways it can end into one
 * number for tests to compare.
 */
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
    // After a time-out Status stays -1; an end by signal 15 gives 143.
    if (!ran.TimedOut) {
        result.Status = ran.TermSignal != 0 ? 128 + ran.TermSignal : ran.Status;
    }
    result.Out = ran.Out;
    result.Err = ran.Err;
    return result;
}

} // namespace nimbora::test
