// Popup menus of host/SystemServices.h.

#include "host/SystemServices.h"
#include "shell/veskelex/WindowSystem.h"

using nimbora::shell::WindowSystem;

extern "C" {

VESKEL_EXPORT HMENU VESKEL_STDCALL CreatePopupMenu() {
    return WindowSystem::StartedOrStandIn().Menus().Create();
}

VESKEL_EXPORT BOOL VESKEL_STDCALL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id,
                                              const char* text) {
    return WindowSystem::StartedOrStandIn().Menus().Append(menu, flags, id, text) ? 1 : 0;
}

// Modal. Without TPM_RETURNCMD the chosen item is posted to the owner as WM_COMMAND and the
// result tells only that the menu was shown; with it, the result is the item's id (0: none).
VESKEL_EXPORT BOOL VESKEL_STDCALL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int,
                                                 HWND owner, const RECT*) {
    WindowSystem& ws = WindowSystem::StartedOrStandIn();
    const auto* items = ws.Menus().Items(menu);
    if (!items || !ws.IsWindow(owner)) {
        return 0;
    }
    nimbora::shell::MenuView view;
    view.Owner = owner;
    view.At = {x, y};
    view.Trigger = ws.DeliveringInput();
    view.Items = *items; // a copy: the menu may be destroyed while it is tracked
    const UINT_PTR chosen = ws.DisplayBackend().TrackMenu(view);
    if (flags & TPM_RETURNCMD) {
        return static_cast<BOOL>(chosen);
    }
    if (chosen != 0) {
        ws.Post(owner, WM_COMMAND, chosen & 0xFFFF, 0);
    }
    return 1;
}

VESKEL_EXPORT BOOL VESKEL_STDCALL DestroyMenu(HMENU menu) {
    return WindowSystem::StartedOrStandIn().Menus().Destroy(menu) ? 1 : 0;
}

} // extern "C"
