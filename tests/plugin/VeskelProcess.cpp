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
    if (outcome.timedOut) {
        outcome.err = "killed after " + std::to_string(limit.count()) + " ms\n" + outcome.err;
    }
    return outcome;
}

} // namespace nimbora::test
