#pragma once
// Which of a window's tooltips lies under a point, for every desktop backend.
//
// Threads: any; no state.

#include "shell/veskelex/Backend.h"

#include <vector>

namespace nimbora::shell {

// The topmost hint whose area holds the point (window coordinates), or null.
const HintView* HintAt(const std::vector<HintView>& hints, int x, int y);

} // namespace nimbora::shell
