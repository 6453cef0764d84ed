#pragma once
// Mouse input for the shell's windows: the cursor, clicks and drags as a driver (a script,
// a test, or a desktop backend) reports them, and hover and leave tracking on the shell's
// clock. Input messages are posted, as the platform queues them, in the order a user makes
// them; the window under the cursor is the one the driver names.
//
// A locked window (VWF_LOCKED) cannot be dragged; input to a ghost window (VWF_GHOST) passes
// through it: the cursor moves, the window gets nothing.

#include "host/WindowSystem.h"

#include <cstdint>

namespace nimbora {

enum class InputResult { Delivered, PassedThrough, Locked, Hidden, NoWindow };

// The platform's default hover time.
constexpr UINT kHoverTimeMilliseconds = 400;

class InputRouter {
public:
    // The cursor onto the window at a point of the window (WM_MOUSEMOVE when it moved).
    InputResult moveTo(HWND window, POINT point);
    InputResult click(HWND window, POINT point);
    InputResult doubleClick(HWND window, POINT point);
    InputResult rightClick(HWND window, POINT point);
    // Drags the window by (dx, dy) from the cursor's point on it (its corner when the cursor
    // is elsewhere) and ends the move: WM_LBUTTONDOWN, WM_ENTERSIZEMOVE, the move,
    // WM_EXITSIZEMOVE.
    InputResult drag(HWND window, int dx, int dy);
    // The cursor off every window.
    void leave();

    POINT cursor() const { return cursor_; }
    HWND windowUnderCursor() const { return hot_; }
    bool track(const TRACKMOUSEEVENT& request);
    void windowGone(HWND window);
    void reset();

private:
    InputResult check(HWND window, bool forDrag) const;
    void setHot(HWND window);
    void armHover();
    void hoverElapsed(HWND window);
    POINT clientPoint(HWND window) const;

    POINT cursor_{0, 0};
    HWND hot_ = nullptr;
    HWND leaveTracked_ = nullptr;
    HWND hoverTracked_ = nullptr;
    UINT hoverTime_ = kHoverTimeMilliseconds;
};

// The platform's packing of a client point into lParam.
constexpr LPARAM PointParam(POINT p) {
    return static_cast<LPARAM>((static_cast<std::uint32_t>(p.y & 0xFFFF) << 16) |
                               static_cast<std::uint32_t>(p.x & 0xFFFF));
}

} // namespace nimbora
