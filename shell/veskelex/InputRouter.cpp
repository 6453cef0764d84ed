/*
 * Turns pointer positions and button events into messages for windows. Most paths go through
 * Enter, which asks Check whether the window takes input, then updates the hot window, the cursor
 * and the veils before it posts a move. A left press makes its window hold the pointer;
 * PointerMoved turns that into a window move once the pointer has gone far enough, and ButtonUp
 * ends both. Leave and hover requests made through Track last while their window stays hot.
 * WindowGone takes a window's handle out of all this state.
 */
#include "shell/veskelex/InputRouter.h"

#include "shell/veskelex/SkinnedWindow.h"
#include "shell/veskelex/WindowSystem.h"

#include <cstdlib>

namespace nimbora::shell {
namespace {

constexpr WPARAM kLeftButton = 0x0001;
constexpr WPARAM kRightButton = 0x0002;
constexpr UINT_PTR kHoverTimerKey = 1;

std::uint32_t FlagsOf(HWND window) {
    SkinnedWindow* skin = WindowSystem::StartedOrStandIn().Skin(window);
    return skin ? skin->Flags() : 0;
}

} // namespace

// The order decides which reason is given: a hidden window reports Hidden whatever its flags.
// VWF_LOCKED counts only for a drag, so a locked window still gets moves and clicks.
InputResult InputRouter::Check(HWND window, bool forDrag) const {
    ShellWindow* w = WindowSystem::StartedOrStandIn().Find(window);
    if (!w || w->Destroying) {
        return InputResult::NoWindow;
    }
    if (!w->Visible) {
        return InputResult::Hidden;
    }
    if (w->Veiled) {
        return InputResult::Veiled;
    }
    const std::uint32_t flags = FlagsOf(window);
    if (flags & VWF_GHOST) {
        return InputResult::PassedThrough;
    }
    if (forDrag && (flags & VWF_LOCKED)) {
        return InputResult::Locked;
    }
    return InputResult::Delivered;
}

// Measures from the last cursor position, so callers set cursor_ first.
POINT InputRouter::ClientPoint(HWND window) const {
    ShellWindow* w = WindowSystem::StartedOrStandIn().Find(window);
    if (!w) {
        return {0, 0};
    }
    return {cursor_.x - w->Rect.left, cursor_.y - w->Rect.top};
}

// A request belongs to the window that made it and ends when that window stops being hot:
// WM_MOUSELEAVE is posted only if it was asked for, and the hover timer is stopped. Moves within
// the same window return early and keep both requests.
void InputRouter::SetHot(HWND window) {
    if (hot_ == window) {
        return;
    }
    if (hot_ && leaveTracked_ == hot_) {
        WindowSystem::StartedOrStandIn().Post(hot_, WM_MOUSELEAVE, 0, 0);
    }
    if (hoverTracked_) {
        WindowSystem::StartedOrStandIn().KillInternalTimer(hoverTracked_, kHoverTimerKey);
    }
    leaveTracked_ = nullptr;
    hoverTracked_ = nullptr;
    hot_ = window;
}

// Forgets windows that no longer exist and unveils those the cursor is outside of. Right and
// bottom edges count as outside: a window from 0 to 100 keeps its veil at x 99 and loses it at
// 100.
void InputRouter::LiftVeils(bool all) {
    WindowSystem& ws = WindowSystem::StartedOrStandIn();
    std::erase_if(veiled_, [&](HWND window) {
        ShellWindow* w = ws.Find(window);
        if (!w) {
            return true;
        }
        const RECT& r = w->Rect;
        if (!all && cursor_.x >= r.left && cursor_.x < r.right && cursor_.y >= r.top &&
            cursor_.y < r.bottom) {
            return false;
        }
        ws.SetVeiled(window, false);
        return true;
    });
}

// NoWindow and Hidden change nothing, not even cursor_. Other refusals still move the cursor and
// clear the hot window, because the pointer is there but the window does not receive it.
InputResult InputRouter::Enter(HWND window, POINT screen) {
    InputResult result = Check(window, false);
    if (result == InputResult::NoWindow || result == InputResult::Hidden) {
        return result;
    }
    if (result == InputResult::Delivered && (FlagsOf(window) & VWF_HIDEONHOVER)) {
        veiled_.push_back(window); // first: the backend asks whether any is veiled
        WindowSystem::StartedOrStandIn().SetVeiled(window, true);
        result = InputResult::Veiled;
    }
    if (result != InputResult::Delivered) {
        SetHot(nullptr);
        // Set before LiftVeils, which could otherwise judge the new veil by the old position and
        // lift it at once.
        cursor_ = screen;
        LiftVeils();
        return result;
    }
    // Worked out before SetHot and cursor_ change. A report of the same place in the same window
    // posts no WM_MOUSEMOVE and does not restart the hover time.
    const bool moved = hot_ != window || screen.x != cursor_.x || screen.y != cursor_.y;
    SetHot(window);
    cursor_ = screen;
    LiftVeils();
    if (moved) {
        WindowSystem::StartedOrStandIn().Post(window, WM_MOUSEMOVE, 0,
                                              PointParam(ClientPoint(window)));
        if (hoverTracked_ == window) {
            ArmHover(); // the cursor has to rest for the whole hover time
        }
    }
    return result;
}

InputResult InputRouter::MoveTo(HWND window, POINT point) {
    ShellWindow* w = WindowSystem::StartedOrStandIn().Find(window);
    if (!w) {
        return InputResult::NoWindow;
    }
    return Enter(window, POINT{w->Rect.left + point.x, w->Rect.top + point.y});
}

// MoveTo has already put the cursor at the point, so the press and release enter the window again
// without posting another WM_MOUSEMOVE.
InputResult InputRouter::Click(HWND window, POINT point) {
    const InputResult result = MoveTo(window, point);
    if (result == InputResult::Delivered) {
        ButtonDown(window, cursor_, MouseButton::Left, false);
        ButtonUp(window, cursor_, MouseButton::Left);
    }
    return result;
}

InputResult InputRouter::DoubleClick(HWND window, POINT point) {
    const InputResult result = MoveTo(window, point);
    if (result == InputResult::Delivered) {
        ButtonDown(window, cursor_, MouseButton::Left, false);
        ButtonUp(window, cursor_, MouseButton::Left);
        // The second press arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN; its release is
        // an ordinary one.
        ButtonDown(window, cursor_, MouseButton::Left, true);
        ButtonUp(window, cursor_, MouseButton::Left);
    }
    return result;
}

InputResult InputRouter::RightClick(HWND window, POINT point) {
    const InputResult result = MoveTo(window, point);
    if (result == InputResult::Delivered) {
        ButtonDown(window, cursor_, MouseButton::Right, false);
        ButtonUp(window, cursor_, MouseButton::Right);
    }
    return result;
}

InputResult InputRouter::Drag(HWND window, int dx, int dy) {
    const InputResult result = Check(window, true);
    if (result != InputResult::Delivered) {
        return result;
    }
    // Grabs the window where the cursor already is, or at its top left corner when it is not the
    // hot one.
    const POINT grab = hot_ == window ? ClientPoint(window) : POINT{0, 0};
    MoveTo(window, grab);
    // Has to come before StartMove, which works out the grab offset from the pressedAt_ set here.
    ButtonDown(window, cursor_, MouseButton::Left, false);
    StartMove(window); // however short the way
    // Leaves cursor_ at the end point, which the release below then uses.
    PointerMoved(window, POINT{cursor_.x + dx, cursor_.y + dy});
    ButtonUp(window, cursor_, MouseButton::Left);
    return result;
}

InputResult InputRouter::PointerMoved(HWND window, POINT screen) {
    if (pressed_) {
        // The window pressed holds the pointer until the release, wherever the pointer goes
        // (a desktop reports it over another of our windows, such as the hint below).
        window = pressed_;
    }
    // Reaching kDragThreshold on one axis is enough; anything shorter stays a click. Asking Check
    // for a drag keeps a locked window in place while its press still counts.
    if (!moving_ && pressed_ && pressed_ == window &&
        Check(window, true) == InputResult::Delivered &&
        (std::abs(screen.x - pressedAt_.x) >= kDragThreshold ||
         std::abs(screen.y - pressedAt_.y) >= kDragThreshold)) {
        StartMove(window);
    }
    if (moving_) {
        const HWND moved = moving_;
        // Keeps the grabbed point under the pointer: pressed at (110, 60) in a window at (100,
        // 50), grab_ is (10, 10), so a pointer at (130, 65) puts the corner at (120, 55).
        const POINT to{screen.x - grab_.x, screen.y - grab_.y};
        cursor_ = screen;
        // Behind what is already posted, as the platform's move loop runs after them.
        WindowSystem::StartedOrStandIn().PostTask(
            [moved, to] { WindowSystem::StartedOrStandIn().SetPosition(moved, to.x, to.y); });
        return InputResult::Delivered;
    }
    return Enter(window, screen);
}

InputResult InputRouter::ButtonDown(HWND window, POINT screen, MouseButton button, bool doubleClick,
                                    InputToken press) {
    // Entering first makes the window hot and posts any move before the press; a refused press
    // posts no button message and does not take hold of the pointer.
    const InputResult result = Enter(window, screen);
    if (result != InputResult::Delivered) {
        return result;
    }
    WindowSystem& ws = WindowSystem::StartedOrStandIn();
    const LPARAM at = PointParam(ClientPoint(window));
    if (button == MouseButton::Left) {
        ws.PostInput(window, doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, kLeftButton, at,
                     press);
        pressed_ = window;
        pressedAt_ = screen;
    } else {
        ws.PostInput(window, WM_RBUTTONDOWN, kRightButton, at, press);
    }
    return result;
}

InputResult InputRouter::ButtonUp(HWND window, POINT screen, MouseButton button, InputToken press) {
    if (button == MouseButton::Left) {
        if (pressed_) {
            window = pressed_; // the release belongs to the window that holds the pointer
        }
        // Cleared before Enter can refuse the release, so that no window goes on holding the
        // pointer.
        pressed_ = nullptr;
        // A move ends with the last position queued and then WM_EXITSIZEMOVE; the window gets no
        // WM_LBUTTONUP for it.
        if (moving_) {
            PointerMoved(moving_, screen);
            EndMove();
            return InputResult::Delivered;
        }
    }
    const InputResult result = Enter(window, screen);
    if (result != InputResult::Delivered) {
        return result;
    }
    WindowSystem::StartedOrStandIn().PostInput(
        window, button == MouseButton::Left ? WM_LBUTTONUP : WM_RBUTTONUP, 0,
        PointParam(ClientPoint(window)), press);
    return result;
}

void InputRouter::StartMove(HWND window) {
    ShellWindow* w = WindowSystem::StartedOrStandIn().Find(window);
    if (!w) {
        return;
    }
    moving_ = window;
    // Measured from the press, not from the present pointer, so the window's first step also makes
    // up the distance covered before the threshold was reached.
    grab_ = {pressedAt_.x - w->Rect.left, pressedAt_.y - w->Rect.top};
    WindowSystem::StartedOrStandIn().Post(window, WM_ENTERSIZEMOVE, 0, 0);
}

void InputRouter::EndMove() {
    const HWND window = moving_;
    moving_ = nullptr;
    WindowSystem::StartedOrStandIn().Post(window, WM_EXITSIZEMOVE, 0, 0);
}

void InputRouter::PointerLeft(HWND window) {
    if (moving_) {
        return; // the window follows the pointer; a crossing now is no leave
    }
    // Only the hot window's own leave counts; if another window has been entered already, its
    // requests stay.
    if (hot_ == window) {
        SetHot(nullptr);
    }
    LiftVeils();
}

// Updates the position for the veils alone: hot_ and the tracking requests stay as they are.
void InputRouter::PointerAt(POINT screen) {
    if (moving_) {
        return;
    }
    cursor_ = screen;
    LiftVeils();
}

void InputRouter::Leave() {
    SetHot(nullptr);
    pressed_ = nullptr;
    LiftVeils(true); // off every window: no veil stays
}

bool InputRouter::Track(const TRACKMOUSEEVENT& request) {
    constexpr DWORD kCancel = 0x80000000;
    WindowSystem& ws = WindowSystem::StartedOrStandIn();
    const HWND window = request.hwndTrack;
    if (!ws.Find(window)) {
        return false;
    }
    // A cancel drops only the kinds named in the flags, and only where this window holds the
    // request; it succeeds even if there was none.
    if (request.dwFlags & kCancel) {
        if ((request.dwFlags & TME_LEAVE) && leaveTracked_ == window) {
            leaveTracked_ = nullptr;
        }
        if ((request.dwFlags & TME_HOVER) && hoverTracked_ == window) {
            ws.KillInternalTimer(window, kHoverTimerKey);
            hoverTracked_ = nullptr;
        }
        return true;
    }
    if (request.dwFlags & TME_LEAVE) {
        if (hot_ != window) {
            ws.Post(window, WM_MOUSELEAVE, 0, 0); // already outside: at once
        } else {
            leaveTracked_ = window;
        }
    }
    // A hover request for a window that is not hot is dropped, though the call still returns true.
    if ((request.dwFlags & TME_HOVER) && hot_ == window) {
        if (hoverTracked_ && hoverTracked_ != window) {
            ws.KillInternalTimer(hoverTracked_, kHoverTimerKey);
        }
        hoverTracked_ = window;
        hoverTime_ = request.dwHoverTime == HOVER_DEFAULT || request.dwHoverTime == 0
                         ? kHoverTimeMilliseconds
                         : request.dwHoverTime;
        ArmHover();
    }
    return true;
}

void InputRouter::ArmHover() {
    const HWND window = hoverTracked_;
    // The callback carries its own window, so HoverElapsed can tell a timer that is out of date
    // from the current request. It also holds this router, which must outlive the timer.
    WindowSystem::StartedOrStandIn().SetInternalTimer(window, kHoverTimerKey, hoverTime_,
                                                      [this, window] { HoverElapsed(window); });
}

void InputRouter::HoverElapsed(HWND window) {
    if (hoverTracked_ != window || hot_ != window) {
        return;
    }
    // One request gives one WM_MOUSEHOVER: with this cleared, a further call for the window stops
    // at the check above until Track is asked again.
    hoverTracked_ = nullptr;
    WindowSystem::StartedOrStandIn().Post(window, WM_MOUSEHOVER, 0,
                                          PointParam(ClientPoint(window)));
}

// Clears the fields directly, because SetHot would post WM_MOUSELEAVE to the window that is going.
void InputRouter::WindowGone(HWND window) {
    if (hot_ == window) {
        hot_ = nullptr;
    }
    if (leaveTracked_ == window) {
        leaveTracked_ = nullptr;
    }
    if (hoverTracked_ == window) {
        hoverTracked_ = nullptr;
    }
    if (pressed_ == window) {
        pressed_ = nullptr;
    }
    if (moving_ == window) {
        moving_ = nullptr;
    }
    std::erase(veiled_, window);
}

// Forgets the state only: no message is posted, no timer stopped and no window unveiled here.
void InputRouter::Reset() {
    cursor_ = {0, 0};
    hot_ = leaveTracked_ = hoverTracked_ = nullptr;
    hoverTime_ = kHoverTimeMilliseconds;
    pressed_ = moving_ = nullptr;
    veiled_.clear();
}

} // namespace nimbora::shell
