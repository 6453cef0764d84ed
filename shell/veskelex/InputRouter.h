#pragma once
// Mouse input for the shell's windows: the cursor, clicks and drags as a driver reports them,
// and hover and leave tracking on the shell's clock. Input messages are posted, as the
// platform queues them, in the order a user makes them; the window under the cursor is the
// one the driver names.
//
// Two kinds of driver: a script or test names whole gestures in window coordinates (MoveTo,
// Click, Drag, ...); a desktop reports what its pointer does in screen coordinates
// (PointerMoved, ButtonDown, ButtonUp, PointerLeft, PointerAt). A left-button drag on an
// unlocked window moves it once the pointer has gone kDragThreshold pixels: the window gets
// WM_LBUTTONDOWN, WM_ENTERSIZEMOVE when the move starts, no mouse moves while it follows the
// pointer, and one WM_EXITSIZEMOVE (instead of WM_LBUTTONUP) at the release.
//
// From a left press to its release the window pressed holds the pointer: motions and the
// release that a desktop reports over another window are that window's.
//
// A locked window (VWF_LOCKED) cannot be dragged; input to a ghost window (VWF_GHOST) passes
// through it: the cursor moves, the window gets nothing. A hide-on-mouse-over window
// (VWF_HIDEONHOVER) is veiled while the cursor is over it (WindowSystem::SetVeiled): it shows
// nothing and input passes through it, until the cursor is reported off its rectangle.
//
// Threads: the user-interface thread only.

#include "host/SystemServices.h"
#include "shell/veskelex/Backend.h"

#include <cstdint>
#include <vector>

namespace nimbora::shell {

enum class InputResult { Delivered, PassedThrough, Locked, Hidden, Veiled, NoWindow };

enum class MouseButton { Left, Right };

// The platform's default hover time.
constexpr UINT kHoverTimeMilliseconds = 400;
// How far the pointer goes with the left button down before a drag moves the window.
constexpr int kDragThreshold = 4;

class InputRouter {
public:
    // The cursor onto the window at a point of the window (WM_MOUSEMOVE when it moved).
    InputResult MoveTo(HWND window, POINT point);
    InputResult Click(HWND window, POINT point);
    InputResult DoubleClick(HWND window, POINT point);
    InputResult RightClick(HWND window, POINT point);
    // Drags the window by (dx, dy) from the cursor's point on it (its corner when the cursor
    // is elsewhere) and ends the move: WM_LBUTTONDOWN, WM_ENTERSIZEMOVE, the move,
    // WM_EXITSIZEMOVE.
    InputResult Drag(HWND window, int dx, int dy);
    // The cursor off every window.
    void Leave();

    // A desktop's pointer, in screen coordinates, over `window` (or held by it during a
    // press). A second press within the desktop's double-click time is `doubleClick`. The
    // backend's `press` mark (Backend.h) goes with the button messages of a press and its
    // release, so that a menu they open names it.
    InputResult PointerMoved(HWND window, POINT screen);
    InputResult ButtonDown(HWND window, POINT screen, MouseButton button, bool doubleClick,
                           InputToken press = 0);
    InputResult ButtonUp(HWND window, POINT screen, MouseButton button, InputToken press = 0);
    // The pointer left the window (to the desktop or another program's window).
    void PointerLeft(HWND window);
    // Where the pointer is while over none of our windows; lifts veils no longer under it.
    void PointerAt(POINT screen);
    bool Moving() const { return moving_ != nullptr; }
    // Windows veiled now.
    bool AnyVeiled() const { return !veiled_.empty(); }

    POINT Cursor() const { return cursor_; }
    HWND WindowUnderCursor() const { return hot_; }
    bool Track(const TRACKMOUSEEVENT& request);
    void WindowGone(HWND window);
    void Reset();

private:
    InputResult Check(HWND window, bool forDrag) const;
    void SetHot(HWND window);
    void ArmHover();
    void HoverElapsed(HWND window);
    POINT ClientPoint(HWND window) const;
    InputResult Enter(HWND window, POINT screen);
    void StartMove(HWND window);
    void EndMove();
    void LiftVeils(bool all = false);

    POINT cursor_{0, 0};
    HWND hot_ = nullptr;
    HWND leaveTracked_ = nullptr;
    HWND hoverTracked_ = nullptr;
    UINT hoverTime_ = kHoverTimeMilliseconds;
    HWND pressed_ = nullptr; // the left button went down on it and is still down
    POINT pressedAt_{};      // screen
    POINT grab_{};           // the point of the window held during a move
    HWND moving_ = nullptr;
    std::vector<HWND> veiled_;
};

// The platform's packing of a client point into lParam.
constexpr LPARAM PointParam(POINT p) {
    return static_cast<LPARAM>((static_cast<std::uint32_t>(p.y & 0xFFFF) << 16) |
                               static_cast<std::uint32_t>(p.x & 0xFFFF));
}

} // namespace nimbora::shell
