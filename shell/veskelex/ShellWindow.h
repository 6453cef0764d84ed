#pragma once
// The window system's record of one window handle.
//
// Threads: written and read on the user-interface thread. Other threads learn only whether
// a handle is live (WindowSystem::IsWindow, whose lock also guards `destroying`).

#include "host/SystemServices.h"
#include "shell/veskelex/SkinnedWindow.h"

#include <memory>

namespace nimbora::shell {

struct ShellWindow {
    HWND handle = nullptr;
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    RECT rect{}; // on the screen
    bool visible = false;
    bool veiled = false; // hide-on-mouse-over, while the cursor is over it
    bool destroying = false;
    int number = 0;                      // creation order among skinned windows, from 1
    std::unique_ptr<SkinnedWindow> skin; // the window object, for skinned windows
};

} // namespace nimbora::shell
