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
    HWND Handle = nullptr;
    WNDPROC Proc = nullptr;
    LONG_PTR UserData = 0;
    RECT Rect{}; // on the screen
    bool Visible = false;
    bool Veiled = false; // hide-on-mouse-over, while the cursor is over it
    bool Destroying = false;
    int Number = 0;                      // creation order among skinned windows, from 1
    std::unique_ptr<SkinnedWindow> Skin; // the window object, for skinned windows
};

} // namespace nimbora::shell
