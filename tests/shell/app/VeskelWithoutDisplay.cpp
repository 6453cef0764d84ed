/*
 * Hands RunProcess the program, its arguments and input, and the variables to drop.
 */
#include "tests/shell/app/VeskelWithoutDisplay.h"

namespace nimbora::test {

Outcome Veskel(const std::vector<std::string>& args, const std::string& input) {
    return RunProcess({VESKEL_PROGRAM, args, {}, {"DISPLAY", "WAYLAND_DISPLAY"}}, input);
}

} // namespace nimbora::test
