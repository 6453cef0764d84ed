#include "shell/veskelex/InputRouter.h"

#include "shell/veskelex/SkinnedWindow.h"
#include "shell/veskelex/WindowSystem.h"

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

InputResult InputRouter::moveTo(HWND window, POINT point) {
    const InputResult result = check(window, false);
    if (result == InputResult::NoWindow || result == InputResult::Hidden) {
        return result;
    }
    const RECT rect = WindowSystem::get().find(window)->rect;
    const POINT screen{rect.left + point.x, rect.top + point.y};
    if (result == InputResult::PassedThrough) {
        setHot(nullptr);
        cursor_ = screen;
        return result;
    }
    const bool moved = hot_ != window || screen.x != cursor_.x || screen.y != cursor_.y;
    setHot(window);
    cursor_ = screen;
    if (moved) {
        WindowSystem::get().post(window, WM_MOUSEMOVE, 0, PointParam(point));
        if (hoverTracked_ == window) {
            armHover(); // the cursor has to rest for the whole hover time
        }
    }
    return result;
}

InputResult InputRouter::click(HWND window, POINT point) {
    const InputResult result = moveTo(window, point);
    if (result == InputResult::Delivered) {
        WindowSystem& ws = WindowSystem::get();
        ws.post(window, WM_LBUTTONDOWN, kLeftButton, PointParam(point));
        ws.post(window, WM_LBUTTONUP, 0, PointParam(point));
    }
    return result;
}

InputResult InputRouter::doubleClick(HWND window, POINT point) {
    const InputResult result = moveTo(window, point);
    if (result == InputResult::Delivered) {
        WindowSystem& ws = WindowSystem::get();
        ws.post(window, WM_LBUTTONDOWN, kLeftButton, PointParam(point));
        ws.post(window, WM_LBUTTONUP, 0, PointParam(point));
        ws.post(window, WM_LBUTTONDBLCLK, kLeftButton, PointParam(point));
        ws.post(window, WM_LBUTTONUP, 0, PointParam(point));
    }
    return result;
}

InputResult InputRouter::rightClick(HWND window, POINT point) {
    const InputResult result = moveTo(window, point);
    if (result == InputResult::Delivered) {
        WindowSystem& ws = WindowSystem::get();
        ws.post(window, WM_RBUTTONDOWN, kRightButton, PointParam(point));
        ws.post(window, WM_RBUTTONUP, 0, PointParam(point));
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
    WindowSystem& ws = WindowSystem::get();
    ws.post(window, WM_LBUTTONDOWN, kLeftButton, PointParam(grab));
    ws.post(window, WM_ENTERSIZEMOVE, 0, 0);
    ws.postTask([this, window, dx, dy] {
        WindowSystem& system = WindowSystem::get();
        ShellWindow* w = system.find(window);
        if (!w) {
            return;
        }
        system.setPosition(window, w->rect.left + dx, w->rect.top + dy);
        if (hot_ == window) {
            cursor_.x += dx;
            cursor_.y += dy;
        }
    });
    ws.post(window, WM_EXITSIZEMOVE, 0, 0);
    return result;
}

void InputRouter::leave() {
    setHot(nullptr);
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
}

void InputRouter::reset() {
    cursor_ = {0, 0};
    hot_ = leaveTracked_ = hoverTracked_ = nullptr;
    hoverTime_ = kHoverTimeMilliseconds;
}

} // namespace nimbora
