// Window handles, messages and timers of host/SystemServices.h.

#include "host/SystemServices.h"
#include "shell/veskelex/WindowSystem.h"

using nimbora::shell::ShellWindow;
using nimbora::shell::WindowSystem;

extern "C" {

VESKEL_EXPORT LONG_PTR VESKEL_STDCALL GetWindowLongPtrA(HWND window, int index) {
    ShellWindow* w = WindowSystem::StartedOrStandIn().Find(window);
    return w && index == GWL_USERDATA ? w->UserData : 0;
}

VESKEL_EXPORT LONG_PTR VESKEL_STDCALL SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    ShellWindow* w = WindowSystem::StartedOrStandIn().Find(window);
    if (!w || index != GWL_USERDATA) {
        return 0;
    }
    // A returned 0 can be the old value as well as a failure.
    const LONG_PTR old = w->UserData;
    w->UserData = value;
    return old;
}

VESKEL_EXPORT BOOL VESKEL_STDCALL GetWindowRect(HWND window, RECT* rect) {
    ShellWindow* w = WindowSystem::StartedOrStandIn().Find(window);
    if (!w || !rect) {
        return 0;
    }
    *rect = w->Rect;
    return 1;
}

VESKEL_EXPORT BOOL VESKEL_STDCALL DestroyWindow(HWND window) {
    return WindowSystem::StartedOrStandIn().DestroyWindow(window) ? 1 : 0;
}

VESKEL_EXPORT BOOL VESKEL_STDCALL IsWindow(HWND window) {
    // A window turns invalid here as soon as its destruction begins, although the calls built on
    // Find still reach it during WM_DESTROY.
    const WindowSystem* system = WindowSystem::IfRunning();
    return system && system->IsWindow(window) ? 1 : 0;
}

VESKEL_EXPORT LRESULT VESKEL_STDCALL SendMessageA(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
    return WindowSystem::StartedOrStandIn().Send(window, message, wParam, lParam);
}

VESKEL_EXPORT BOOL VESKEL_STDCALL PostMessageA(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    // A 1 means the message was queued, not that it will be delivered: the window may go first.
    WindowSystem* system = WindowSystem::IfRunning();
    return system && system->Post(window, message, wParam, lParam) ? 1 : 0;
}

VESKEL_EXPORT UINT_PTR VESKEL_STDCALL SetTimer(HWND window, UINT_PTR id, UINT elapse,
                                               TIMERPROC proc) {
    return WindowSystem::StartedOrStandIn().SetTimer(window, id, elapse, proc);
}

VESKEL_EXPORT BOOL VESKEL_STDCALL KillTimer(HWND window, UINT_PTR id) {
    return WindowSystem::StartedOrStandIn().KillTimer(window, id) ? 1 : 0;
}

} // extern "C"
