#pragma once
// What a display backend is given when it opens, instead of reaching for the window system:
// the input router that its desktop's pointer drives, and the host of its modal loops and of
// the window moves it asks for (the window system implements it).
//
// Threads: every call on the window system's user-interface thread.

#include "host/SystemServices.h"
#include "shell/veskelex/InputRouter.h"

#include <functional>

namespace nimbora::shell {

class BackendHost {
public:
    virtual ~BackendHost() = default;
    // The modal loop running now (a menu) and how to end it; null when it has ended. A stop
    // of the run ends the loop through it.
    virtual void SetModalEnd(std::function<void()> end) = 0;
    // Moves a window (a saved place off every monitor brought back onto one); the window's
    // change comes back to the backend as WindowChanged.
    virtual void SetPosition(HWND window, int x, int y) = 0;
};

// Both live as long as the backend: the backend keeps the references.
struct BackendLinks {
    InputRouter& Input;
    BackendHost& Host;
};

} // namespace nimbora::shell
