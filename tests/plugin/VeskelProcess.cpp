/*
 * Runs veskel offscreen with the script handed over as the input that "--script -" reads. After a
 * timeout the limit goes in front of Err, so a test that prints Err shows it first.
 */
#include "tests/plugin/VeskelProcess.h"

namespace nimbora::test {

VeskelOutcome RunScript(const std::string& plugin, const std::string& configDir,
                        const std::string& script, std::chrono::milliseconds limit) {
    VeskelOutcome outcome =
        RunProcess({VESKEL_PROGRAM,
                    {"run", "--offscreen", "--config-dir", configDir, "--script", "-", plugin},
                    {},
                    {}},
                   script, limit);
    if (outcome.TimedOut) {
        outcome.Err = "killed after " + std::to_string(limit.count()) + " ms\n" + outcome.Err;
    }
    return outcome;
}

} // namespace nimbora::test
