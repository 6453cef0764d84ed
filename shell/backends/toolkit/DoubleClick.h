#pragma once
// Recognises a double-click from presses of the left button, with the desktop's double-click
// time and distance (the backend reads them from its toolkit or the desktop's settings), as
// the platform does: the second press of a pair on the same window, close in time and place;
// a third press starts a new pair.
//
// Threads: the user-interface thread.

#include "host/SystemServices.h"

#include <cstdint>

namespace nimbora::shell {

// The desktop's double-click time (milliseconds) and distance (pixels each way).
struct ClickLimits {
    std::uint32_t Time = 400;
    int Distance = 5;
};

class DoubleClick {
public:
    // A left press on `window` at `at` (screen pixels) at `time` (the event's milliseconds);
    // true when it completes a double-click.
    bool Press(HWND window, std::uint32_t time, POINT at, ClickLimits limits);

private:
    HWND window_ = nullptr;
    std::uint32_t time_ = 0;
    POINT at_{};
};

} // namespace nimbora::shell
