#include "shell/veskelex/InputRouter.h"

#include "shell/veskelex/SkinnedWindow.h"
#include "shell/veskelex/WindowSystem.h"

#include <cstdlib>

namespace nimbora {
namespace {

constexpr WPARAM kLeftButton = 0x0001;
constexpr WPARAM kRightButton = 0x0002;
constexpr UINT_PTR kHoverTimerKey = 1;

std::uint32_t FlagsOf(HWND window) {
    SkinnedWindow* skin = WindowSystem::get().skin(window);
    return skin ? skin->flags() : 0;
}

} // namespace

InputResult InputRouter::check(HWND window, bool forDrag) const {
    ShellWindow* w = WindowSystem::get().find(window);
    if (!w || w->destroying) {
        return InputResult::NoWindow;
    }
    if (!w->visible) {
        return InputResult::Hidden;
    }
    if (w->veiled) {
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

POINT InputRouter::clientPoint(HWND window) const {
    ShellWindow* w = WindowSystem::get().find(window);
    if (!w) {
        return {0, 0};
    }
    return {cursor_.x - w->rect.left, cursor_.y - w->rect.top};
}

void InputRouter::setHot(HWND window) {
    if (hot_ == window) {
        return;
    }
    if (hot_ && leaveTracked_ == hot_) {
        WindowSystem::get().post(hot_, WM_MOUSELEAVE, 0, 0);
    }
    if (hoverTracked_) {
        WindowSystem::get().killInternalTimer(hoverTracked_, kHoverTimerKey);
    }
    leaveTracked_ = nullptr;
    hoverTracked_ = nullptr;
    hot_ = window;
}

void InputRouter::liftVeils(bool all) {
    WindowSystem& ws = WindowSystem::get();
    std::erase_if(veiled_, [&](HWND window) {
        ShellWindow* w = ws.find(window);
        if (!w) {
            return true;
        }
        const RECT& r = w->rect;
        if (!all && cursor_.x >= r.left && cursor_.x < r.right && cursor_.y >= r.top &&
            cursor_.y < r.bottom) {
            return false;
        }
        ws.setVeiled(window, false);
        return true;
    });
}

InputResult InputRouter::enter(HWND window, POINT screen) {
    InputResult result = check(window, false);
    if (result == InputResult::NoWindow || result == InputResult::Hidden) {
        return result;
    }
    if (result == InputResult::Delivered && (FlagsOf(window) & VWF_HIDEONHOVER)) {
        veiled_.push_back(window); // first: the backend asks whether any is veiled
        WindowSystem::get().setVeiled(window, true);
        result = InputResult::Veiled;
    }
    if (result != InputResult::Delivered) {
        setHot(nullptr);
        cursor_ = screen;
        liftVeils();
        return result;
    }
    const bool moved = hot_ != window || screen.x != cursor_.x || screen.y != cursor_.y;
    setHot(window);
    cursor_ = screen;
    liftVeils();
    if (moved) {
        WindowSystem::get().post(window, WM_MOUSEMOVE, 0, PointParam(clientPoint(window)));
        if (hoverTracked_ == window) {
            armHover(); // the cursor has to rest for the whole hover time
        }
    }
    return result;
}

InputResult InputRouter::moveTo(HWND window, POINT point) {
    ShellWindow* w = WindowSystem::get().find(window);
    if (!w) {
        return InputResult::NoWindow;
    }
    return enter(window, POINT{w->rect.left + point.x, w->rect.top + point.y});
}

InputResult InputRouter::click(HWND window, POINT point) {
    const InputResult result = moveTo(window, point);
    if (result == InputResult::Delivered) {
        buttonDown(window, cursor_, MouseButton::Left, false);
        buttonUp(window, cursor_, MouseButton::Left);
    }
    return result;
}

InputResult InputRouter::doubleClick(HWND window, POINT point) {
    const InputResult result = moveTo(window, point);
    if (result == InputResult::Delivered) {
        buttonDown(window, cursor_, MouseButton::Left, false);
        buttonUp(window, cursor_, MouseButton::Left);
        buttonDown(window, cursor_, MouseButton::Left, true);
        buttonUp(window, cursor_, MouseButton::Left);
    }
    return result;
}

InputResult InputRouter::rightClick(HWND window, POINT point) {
    const InputResult result = moveTo(window, point);
    if (result == InputResult::Delivered) {
        buttonDown(window, cursor_, MouseButton::Right, false);
        buttonUp(window, cursor_, MouseButton::Right);
    }
    return result;
}

InputResult InputRouter::drag(HWND window, int dx, int dy) {
    const InputResult result = check(window, true);
    if (result != InputResult::Delivered) {
        return result;
    }
    const POINT grab = hot_ == window ? clientPoint(window) : POINT{0, 0};
    moveTo(window, grab);
    buttonDown(window, cursor_, MouseButton::Left, false);
    startMove(window); // however short the way
    pointerMoved(window, POINT{cursor_.x + dx, cursor_.y + dy});
    buttonUp(window, cursor_, MouseButton::Left);
    return result;
}

InputResult InputRouter::pointerMoved(HWND window, POINT screen) {
    if (pressed_) {
        // The window pressed holds the pointer until the release, wherever the pointer goes
        // (a desktop reports it over another of our windows, such as the hint below).
        window = pressed_;
    }
    if (!moving_ && pressed_ && pressed_ == window &&
        check(window, true) == InputResult::Delivered &&
        (std::abs(screen.x - pressedAt_.x) >= kDragThreshold ||
         std::abs(screen.y - pressedAt_.y) >= kDragThreshold)) {
        startMove(window);
    }
    if (moving_) {
        const HWND moved = moving_;
        const POINT to{screen.x - grab_.x, screen.y - grab_.y};
        cursor_ = screen;
        // Behind what is already posted, as the platform's move loop runs after them.
        WindowSystem::get().postTask(
            [moved, to] { WindowSystem::get().setPosition(moved, to.x, to.y); });
        return InputResult::Delivered;
    }
    return enter(window, screen);
}

InputResult InputRouter::buttonDown(HWND window, POINT screen, MouseButton button,
                                    bool doubleClick) {
    const InputResult result = enter(window, screen);
    if (result != InputResult::Delivered) {
        return result;
    }
    WindowSystem& ws = WindowSystem::get();
    const LPARAM at = PointParam(clientPoint(window));
    if (button == MouseButton::Left) {
        ws.post(window, doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, kLeftButton, at);
        pressed_ = window;
        pressedAt_ = screen;
    } else {
        ws.post(window, WM_RBUTTONDOWN, kRightButton, at);
    }
    return result;
}

InputResult InputRouter::buttonUp(HWND window, POINT screen, MouseButton button) {
    if (button == MouseButton::Left) {
        if (pressed_) {
            window = pressed_; // the release belongs to the window that holds the pointer
        }
        pressed_ = nullptr;
        if (moving_) {
            pointerMoved(moving_, screen);
            endMove();
            return InputResult::Delivered;
        }
    }
    const InputResult result = enter(window, screen);
    if (result != InputResult::Delivered) {
        return result;
    }
    WindowSystem::get().post(window, button == MouseButton::Left ? WM_LBUTTONUP : WM_RBUTTONUP, 0,
                             PointParam(clientPoint(window)));
    return result;
}

void InputRouter::startMove(HWND window) {
    ShellWindow* w = WindowSystem::get().find(window);
    if (!w) {
        return;
    }
    moving_ = window;
    grab_ = {pressedAt_.x - w->rect.left, pressedAt_.y - w->rect.top};
    WindowSystem::get().post(window, WM_ENTERSIZEMOVE, 0, 0);
}

void InputRouter::endMove() {
    const HWND window = moving_;
    moving_ = nullptr;
    WindowSystem::get().post(window, WM_EXITSIZEMOVE, 0, 0);
}

void InputRouter::pointerLeft(HWND window) {
    if (moving_) {
        return; // the window follows the pointer; a crossing now is no leave
    }
    if (hot_ == window) {
        setHot(nullptr);
    }
    liftVeils();
}

void InputRouter::pointerAt(POINT screen) {
    if (moving_) {
        return;
    }
    cursor_ = screen;
    liftVeils();
}

void InputRouter::leave() {
    setHot(nullptr);
    pressed_ = nullptr;
    liftVeils(true); // off every window: no veil stays
}

bool InputRouter::track(const TRACKMOUSEEVENT& request) {
    constexpr DWORD kCancel = 0x80000000;
    WindowSystem& ws = WindowSystem::get();
    const HWND window = request.hwndTrack;
    if (!ws.find(window)) {
        return false;
    }
    if (request.dwFlags & kCancel) {
        if ((request.dwFlags & TME_LEAVE) && leaveTracked_ == window) {
            leaveTracked_ = nullptr;
        }
        if ((request.dwFlags & TME_HOVER) && hoverTracked_ == window) {
            ws.killInternalTimer(window, kHoverTimerKey);
            hoverTracked_ = nullptr;
        }
        return true;
    }
    if (request.dwFlags & TME_LEAVE) {
        if (hot_ != window) {
            ws.post(window, WM_MOUSELEAVE, 0, 0); // already outside: at once
        } else {
            leaveTracked_ = window;
        }
    }
    if ((request.dwFlags & TME_HOVER) && hot_ == window) {
        if (hoverTracked_ && hoverTracked_ != window) {
            ws.killInternalTimer(hoverTracked_, kHoverTimerKey);
        }
        hoverTracked_ = window;
        hoverTime_ = request.dwHoverTime == HOVER_DEFAULT || request.dwHoverTime == 0
                         ? kHoverTimeMilliseconds
                         : request.dwHoverTime;
        armHover();
    }
    return true;
}

void InputRouter::armHover() {
    const HWND window = hoverTracked_;
    WindowSystem::get().setInternalTimer(window, kHoverTimerKey, hoverTime_,
                                         [this, window] { hoverElapsed(window); });
}

void InputRouter::hoverElapsed(HWND window) {
    if (hoverTracked_ != window || hot_ != window) {
        return;
    }
    hoverTracked_ = nullptr;
    WindowSystem::get().post(window, WM_MOUSEHOVER, 0, PointParam(clientPoint(window)));
}

void InputRouter::windowGone(HWND window) {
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

void InputRouter::reset() {
    cursor_ = {0, 0};
    hot_ = leaveTracked_ = hoverTracked_ = nullptr;
    hoverTime_ = kHoverTimeMilliseconds;
    pressed_ = moving_ = nullptr;
    veiled_.clear();
}

} // namespace nimbora
