#pragma once
// Recognises a double-click from presses of the left button, with the desktop's double-click
// time and distance (GTK's settings), as the platform does: the second press of a pair on the
// same window, close in time and place; a third press starts a new pair.
//
// Threads: the user-interface thread (GTK's settings).

#include "host/SystemServices.h"

#include <cstdint>

namespace nimbora {

class DoubleClick {
public:
    // A left press on `window` at `at` (screen pixels) at `time` (the event's milliseconds);
    // true when it completes a double-click.
    bool Press(HWND window, std::uint32_t time, POINT at);

private:
    HWND window_ = nullptr;
    std::uint32_t time_ = 0;
    POINT at_{};
};

} // namespace nimbora
