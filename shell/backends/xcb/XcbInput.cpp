// The xcb backend's input: no call of the Backend seam (input goes the other way); the X
// server's pointer events on the windows become InputRouter's presses, double-clicks,
// motions, releases and crossings, veiled windows are watched until the pointer leaves them,
// and a pointer resting on a hint shows the tooltip.

#include "shell/backends/xcb/XcbShown.h"

#include "shell/backends/toolkit/GtkText.h"
#include "shell/backends/toolkit/HintLookup.h"

#include <cstdlib>
#include <glib.h>

namespace nimbora::shell {
namespace {

// How often the pointer is looked at while a window hides under it.
constexpr guint kVeilPollMilliseconds = 100;
// How long the pointer rests on a hint before its tooltip shows, as the toolkit waits.
constexpr guint kTooltipMilliseconds = 500;

// X's buttons: the left one and the right one; the wheel's are no clicks.
constexpr std::uint8_t kLeftButton = 1;
constexpr std::uint8_t kRightButton = 3;

} // namespace

XcbBackend::Shown* XcbBackend::ByXid(std::uint32_t xid) const {
    Shown* found = nullptr;
    windows_.ForEach([&](Shown& shown) {
        if (shown.Xid == xid) {
            found = &shown;
        }
    });
    return found;
}

POINT XcbBackend::Logical(int x, int y) const {
    // Floor division: a point left of or above the screen stays there.
    const auto down = [this](int v) { return v >= 0 ? v / scale_ : -((-v + scale_ - 1) / scale_); };
    return POINT{down(x), down(y)};
}

void XcbBackend::Input(void* data, std::uint8_t type) {
    switch (type) {
    case XCB_BUTTON_PRESS: {
        auto* e = static_cast<xcb_button_press_event_t*>(data);
        Shown* shown = ByXid(e->event);
        if (!shown || (e->detail != kLeftButton && e->detail != kRightButton)) {
            return;
        }
        HideTooltip();
        const POINT at = Logical(e->root_x, e->root_y);
        const bool left = e->detail == kLeftButton;
        const bool doubleClick = left && clicks_.Press(shown->Handle, e->time, at, ClickLimits{});
        input_.ButtonDown(shown->Handle, at, left ? MouseButton::Left : MouseButton::Right,
                          doubleClick, ++lastPress_);
        return;
    }
    case XCB_BUTTON_RELEASE: {
        auto* e = static_cast<xcb_button_release_event_t*>(data);
        Shown* shown = ByXid(e->event);
        if (!shown || (e->detail != kLeftButton && e->detail != kRightButton)) {
            return;
        }
        input_.ButtonUp(shown->Handle, Logical(e->root_x, e->root_y),
                        e->detail == kLeftButton ? MouseButton::Left : MouseButton::Right,
                        lastPress_);
        return;
    }
    case XCB_MOTION_NOTIFY: {
        auto* e = static_cast<xcb_motion_notify_event_t*>(data);
        Shown* shown = ByXid(e->event);
        if (!shown) {
            return;
        }
        const POINT at = Logical(e->root_x, e->root_y);
        input_.PointerMoved(shown->Handle, at);
        if (!(e->state & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_3))) {
            TooltipMotion(*shown, at, Logical(e->event_x, e->event_y));
        }
        return;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
        auto* e = static_cast<xcb_enter_notify_event_t*>(data);
        Shown* shown = ByXid(e->event);
        // Grabs (menus) make crossings of their own; they are no enter or leave of a user.
        // With the left button held the pressed window holds the pointer, and the crossings
        // come from the window moving under it, with root points from its old place: they
        // would pull it back.
        if (!shown || e->mode != XCB_NOTIFY_MODE_NORMAL || (e->state & XCB_BUTTON_MASK_1)) {
            return;
        }
        if (type == XCB_ENTER_NOTIFY) {
            input_.PointerMoved(shown->Handle, Logical(e->root_x, e->root_y));
        } else if (e->detail != XCB_NOTIFY_DETAIL_INFERIOR) {
            if (tipWindow_ == shown->Handle) {
                HideTooltip();
            }
            input_.PointerLeft(shown->Handle);
        }
        return;
    }
    default:
        return;
    }
}

std::string XcbBackend::TooltipAt(HWND window, POINT point) const {
    const Shown* shown = windows_.Find(window);
    const HintView* hint = shown ? HintAt(shown->Hints, point.x, point.y) : nullptr;
    return hint ? ReadableText(hint->Text) : std::string();
}

void XcbBackend::WatchVeils() {
    if (!veilPoll_ && input_.AnyVeiled()) {
        veilPoll_ = g_timeout_add(kVeilPollMilliseconds, &XcbBackend::OnVeilPoll, this);
    }
}

int XcbBackend::OnVeilPoll(void* data) {
    auto* backend = static_cast<XcbBackend*>(data);
    backend->PollVeils();
    if (!backend->input_.AnyVeiled()) {
        backend->veilPoll_ = 0;
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

void XcbBackend::PollVeils() {
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr);
    if (reply) {
        input_.PointerAt(Logical(reply->root_x, reply->root_y));
        std::free(reply);
    }
}

void XcbBackend::TooltipMotion(Shown& shown, POINT screen, POINT local) {
    const HintView* hint = HintAt(shown.Hints, local.x, local.y);
    tipLocal_ = local;
    if (!hint) {
        HideTooltip();
        return;
    }
    const RECT& area = hint->Area;
    const bool same = tipWindow_ == shown.Handle && tipArea_.left == area.left &&
                      tipArea_.top == area.top && tipArea_.right == area.right &&
                      tipArea_.bottom == area.bottom && tipText_ == hint->Text;
    if (same && tipShown_) {
        return; // it stays while the pointer stays on its hint
    }
    tipWindow_ = shown.Handle;
    tipArea_ = area;
    tipText_ = hint->Text;
    tipAt_ = screen;
    // Shown once the pointer rests.
    if (tipTimer_) {
        g_source_remove(tipTimer_);
    }
    tipTimer_ = g_timeout_add(kTooltipMilliseconds, &XcbBackend::OnTooltipTimer, this);
}

int XcbBackend::OnTooltipTimer(void* data) {
    auto* backend = static_cast<XcbBackend*>(data);
    backend->tipTimer_ = 0;
    backend->ShowTooltipNow();
    return G_SOURCE_REMOVE;
}

void XcbBackend::ShowTooltipNow() {
    if (!tipWindow_ || tipText_.empty()) {
        return;
    }
    if (Popups* popups = LoadPopups()) {
        popups->ShowTooltip(tipText_, tipAt_);
        tipShown_ = true;
    }
}

void XcbBackend::HideTooltip() {
    if (tipTimer_) {
        g_source_remove(tipTimer_);
        tipTimer_ = 0;
    }
    if (tipShown_ && popups_) {
        popups_->HideTooltip();
    }
    tipShown_ = false;
    tipWindow_ = nullptr;
    tipArea_ = RECT{};
    tipText_.clear();
}

} // namespace nimbora::shell
