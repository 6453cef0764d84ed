/*
 * Follows the pointer over the backend's surfaces through a wl_seat binding of its own and hands
 * InputRouter screen points. Wayland gives positions relative to a surface, so each attached
 * surface carries an origin that is added to them, and a new origin counts only once the
 * compositor has answered a sync sent after the move. An enter picks the surface; motions then
 * update the last point, and Route passes it on once per frame. While the left button is held,
 * relative motion drives the point instead, because the window may be moving under the pointer.
 * Surfaces must be attached before their events count.
 */
#include "shell/backends/layershell/LayerPointer.h"

#include "shell/backends/toolkit/GtkScreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtk/gtk.h>
#include <linux/input-event-codes.h>
#include <relative-pointer-client.h>
#include <vector>
#include <wayland-client.h>

namespace nimbora::shell {
namespace {

// The highest wl_seat version whose pointer events we answer.
constexpr uint32_t kSeatVersion = 5;

// The data pointer is the this given to each add_listener call.
LayerPointer& Self(void* data) {
    return *static_cast<LayerPointer*>(data);
}

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
    Self(data).OnGlobal(registry, name, interface, version);
}
// Handlers with nothing to do must still exist: libwayland ends the program when an event meets a
// null one.
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry{&Global, &GlobalRemove};

void Capabilities(void* data, wl_seat*, uint32_t capabilities) {
    Self(data).OnCapabilities(capabilities);
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeat{&Capabilities, &SeatName};

// Wayland's fixed-point numbers count 256ths, so a raw 2688 becomes 10.5.
void Enter(void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    Self(data).OnEnter(surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void Leave(void* data, wl_pointer*, uint32_t, wl_surface* surface) {
    Self(data).OnLeave(surface);
}
void Motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    Self(data).OnMotion(wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void Button(void* data, wl_pointer*, uint32_t, uint32_t time, uint32_t button, uint32_t state) {
    Self(data).OnButton(time, button, state == WL_POINTER_BUTTON_STATE_PRESSED);
}
void Axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void Frame(void* data, wl_pointer*) {
    Self(data).OnFrame();
}
void AxisSource(void*, wl_pointer*, uint32_t) {}
void AxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void AxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}

// Filled by name, so members that newer headers add stay null. The seat's version cap keeps the
// events behind them from being sent.
wl_pointer_listener PointerListener() {
    wl_pointer_listener listener{};
    listener.enter = &Enter;
    listener.leave = &Leave;
    listener.motion = &Motion;
    listener.button = &Button;
    listener.axis = &Axis;
    listener.frame = &Frame;
    listener.axis_source = &AxisSource;
    listener.axis_stop = &AxisStop;
    listener.axis_discrete = &AxisDiscrete;
    return listener;
}
// libwayland keeps the pointer to a listener and not a copy, so it must outlive the objects using
// it.
const wl_pointer_listener kPointer = PointerListener();

// Takes the accelerated deltas, which match the visible cursor, and ignores the unaccelerated pair
// at the end.
void RelativeMotion(void* data, zwp_relative_pointer_v1*, uint32_t, uint32_t, wl_fixed_t dx,
                    wl_fixed_t dy, wl_fixed_t, wl_fixed_t) {
    Self(data).OnRelativeMotion(wl_fixed_to_double(dx), wl_fixed_to_double(dy));
}
const zwp_relative_pointer_v1_listener kRelative{&RelativeMotion};

// The outputs' rectangles (logical pixels), as the compositor keeps its cursor on them.
std::vector<RECT> Outputs() {
    // Read afresh on each call, so a changed monitor layout counts at once. Right and bottom lie
    // one past the last pixel.
    std::vector<RECT> outputs;
    GdkDisplay* display = gdk_display_get_default();
    for (int i = 0; display && i < gdk_display_get_n_monitors(display); ++i) {
        GdkRectangle g{};
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &g);
        outputs.push_back(RECT{g.x, g.y, g.x + g.width, g.y + g.height});
    }
    return outputs;
}

// The point moved by (dx, dy), kept on the outputs: a step that would leave them stops at
// the edge of the one it was on, as a cursor does.
void MoveWithin(double& x, double& y, double dx, double dy) {
    const std::vector<RECT> outputs = Outputs();
    const double nx = x + dx;
    const double ny = y + dy;
    const auto on = [&](double px, double py) {
        return std::any_of(outputs.begin(), outputs.end(), [&](const RECT& o) {
            return px >= o.left && px < o.right && py >= o.top && py < o.bottom;
        });
    };
    // A step that lands on another output is taken whole. With no outputs known there is nothing
    // to keep to.
    if (outputs.empty() || on(nx, ny)) {
        x = nx;
        y = ny;
        return;
    }
    // On a single 1920 by 1080 output, a step of 10 from x 1915 would reach 1925 and stops at
    // 1919. Each axis is clamped alone, so the point still slides along an edge. A point that was
    // on no output stays where it is.
    for (const RECT& o : outputs) {
        if (x >= o.left && x < o.right && y >= o.top && y < o.bottom) {
            x = std::clamp(nx, static_cast<double>(o.left), static_cast<double>(o.right - 1));
            y = std::clamp(ny, static_cast<double>(o.top), static_cast<double>(o.bottom - 1));
            return;
        }
    }
}

void Synced(void* data, wl_callback* callback, uint32_t) {
    Self(data).OnSynced(callback);
}
const wl_callback_listener kSynced{&Synced};

} // namespace

LayerPointer::LayerPointer(wl_display* display, InputRouter& input)
    : display_(display), input_(input) {
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistry, this);
    // The seat and its first capabilities, before the first window.
    wl_display_roundtrip(display_);
    // The first roundtrip brings the globals, and OnGlobal binds the seat; the second brings the
    // capabilities that follow from the bind, and OnCapabilities gets the pointer.
    wl_display_roundtrip(display_);
}

// Callbacks and listeners carry this pointer, so the objects go before it does, the pointer ahead
// of its seat.
LayerPointer::~LayerPointer() {
    for (auto& [surface, s] : surfaces_) {
        for (PendingMove& p : s.Pending) {
            wl_callback_destroy(p.Callback);
        }
    }
    ReleasePointer();
    if (seat_) {
        // The release request exists only from a certain version on; below it the object can be
        // dropped on the client's side alone.
        if (wl_seat_get_version(seat_) >= WL_SEAT_RELEASE_SINCE_VERSION) {
            wl_seat_release(seat_);
        } else {
            wl_seat_destroy(seat_);
        }
    }
    if (relativeManager_) {
        zwp_relative_pointer_manager_v1_destroy(relativeManager_);
    }
    if (registry_) {
        wl_registry_destroy(registry_);
    }
    wl_display_flush(display_);
}

// Globals come in no fixed order, so the relative pointer is made here if the pointer is there
// already, and in OnCapabilities otherwise. The first seat is taken and later ones are ignored.
void LayerPointer::OnGlobal(wl_registry* registry, uint32_t name, const char* interface,
                            uint32_t version) {
    if (!relativeManager_ &&
        std::strcmp(interface, zwp_relative_pointer_manager_v1_interface.name) == 0) {
        relativeManager_ = static_cast<zwp_relative_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_relative_pointer_manager_v1_interface, 1));
        if (pointer_ && !relative_) {
            relative_ =
                zwp_relative_pointer_manager_v1_get_relative_pointer(relativeManager_, pointer_);
            zwp_relative_pointer_v1_add_listener(relative_, &kRelative, this);
        }
    }
    if (!seat_ && std::strcmp(interface, "wl_seat") == 0) {
        // Binding above the offered version is a protocol error. An offer of 8 is bound at 5, an
        // offer of 3 at 3.
        seat_ = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, kSeatVersion)));
        wl_seat_add_listener(seat_, &kSeat, this);
    }
}

// Comes again whenever the seat gains or loses its pointer, as when a mouse is plugged in or
// pulled out.
void LayerPointer::OnCapabilities(uint32_t capabilities) {
    const bool has = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (has && !pointer_) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &kPointer, this);
        if (relativeManager_) {
            relative_ =
                zwp_relative_pointer_manager_v1_get_relative_pointer(relativeManager_, pointer_);
            zwp_relative_pointer_v1_add_listener(relative_, &kRelative, this);
        }
    } else if (!has && pointer_) {
        ReleasePointer();
        // A released pointer sends no leave of its own, so one is made up here.
        OnLeave(over_);
    }
}

// Safe to call without a pointer. The relative pointer depends on the other and goes first.
void LayerPointer::ReleasePointer() {
    if (relative_) {
        zwp_relative_pointer_v1_destroy(relative_);
        relative_ = nullptr;
    }
    // The button's release can no longer arrive.
    held_ = false;
    if (!pointer_) {
        return;
    }
    if (wl_pointer_get_version(pointer_) >= WL_POINTER_RELEASE_SINCE_VERSION) {
        wl_pointer_release(pointer_);
    } else {
        wl_pointer_destroy(pointer_);
    }
    pointer_ = nullptr;
}

// Sets the window and the screen position of the surface's top left corner. Attaching again
// replaces both and leaves pending moves in place.
void LayerPointer::Attach(wl_surface* surface, HWND window, POINT origin) {
    Surface& s = surfaces_[surface];
    s.Window = window;
    s.Origin = origin;
}

void LayerPointer::Detach(wl_surface* surface) {
    const auto it = surfaces_.find(surface);
    if (it == surfaces_.end()) {
        return;
    }
    // Once the entry is erased nothing else would free these callbacks.
    for (PendingMove& p : it->second.Pending) {
        wl_callback_destroy(p.Callback);
    }
    surfaces_.erase(it);
    // The surface may be destroyed next, and its address must not be compared or looked up later.
    if (over_ == surface) {
        over_ = nullptr;
    }
}

// Queues the new origin instead of setting it, since events already on their way are relative to
// the old place. If a surface goes from x 100 to x 140, an event at 10 sent before the move means
// 110; with the new origin it would read 150.
void LayerPointer::Moved(wl_surface* surface, POINT origin) {
    const auto it = surfaces_.find(surface);
    if (it == surfaces_.end()) {
        return;
    }
    // The margins are sent already; this commit applies them, and the sync behind it comes
    // back after every event the compositor sent before it applied them.
    wl_surface_commit(surface);
    wl_callback* callback = wl_display_sync(display_);
    wl_callback_add_listener(callback, &kSynced, this);
    it->second.Pending.push_back(PendingMove{callback, origin});
    wl_display_flush(display_);
}

// The compositor has applied the move behind this callback, so its origin becomes current.
void LayerPointer::OnSynced(wl_callback* callback) {
    for (auto& [surface, s] : surfaces_) {
        auto& pending = s.Pending;
        const auto found = std::find_if(pending.begin(), pending.end(), [&](const PendingMove& p) {
            return p.Callback == callback;
        });
        if (found != pending.end()) {
            s.Origin = found->Origin;
            // Moves queued before this one are overtaken by it and go too. The range includes the
            // found callback, so it is freed here as well.
            for (auto p = pending.begin(); p != std::next(found); ++p) {
                wl_callback_destroy(p->Callback);
            }
            pending.erase(pending.begin(), std::next(found));
            return;
        }
    }
    wl_callback_destroy(callback); // its surface has gone
}

// Adds the origin of the surface under the pointer, so over_ must be set first. Floor rounds down
// below zero too: -0.5 gives -1, where a cast alone would give 0.
POINT LayerPointer::ScreenPoint(double x, double y) const {
    const auto it = surfaces_.find(over_);
    const POINT origin = it == surfaces_.end() ? POINT{} : it->second.Origin;
    return {origin.x + static_cast<LONG>(std::floor(x)),
            origin.y + static_cast<LONG>(std::floor(y))};
}

void LayerPointer::OnEnter(wl_surface* surface, double x, double y) {
    const auto it = surfaces_.find(surface);
    if (it == surfaces_.end()) {
        over_ = nullptr; // a menu, a tooltip or another program's surface
        return;
    }
    over_ = surface;
    lastWindow_ = it->second.Window;
    lastPoint_ = ScreenPoint(x, y);
    // Sent at once, so the router knows the window before any button event.
    input_.PointerMoved(lastWindow_, lastPoint_);
}

// A leave for a surface other than the current one changes nothing; the surface can be null when
// it has been destroyed already.
void LayerPointer::OnLeave(wl_surface* surface) {
    if (!surface || surface != over_) {
        return;
    }
    over_ = nullptr;
    held_ = false;
    // Off our windows until an enter says otherwise; a veil ends with it, since the pointer
    // is off the veiled window's rectangle.
    if (!input_.Moving()) {
        input_.Leave();
    }
}

void LayerPointer::OnMotion(double x, double y) {
    if (!over_) {
        return;
    }
    // During a hold the surface's coordinates shift with the window itself, so the point is left
    // to OnRelativeMotion. Without a relative pointer they are all there is.
    if (!held_ || !relative_) {
        lastPoint_ = ScreenPoint(x, y);
    }
    moved_ = true;
    // Older pointers send no frame events, so nothing else would pass this motion on.
    if (wl_pointer_get_version(pointer_) < WL_POINTER_FRAME_SINCE_VERSION) {
        Route();
    }
}

void LayerPointer::OnRelativeMotion(double dx, double dy) {
    if (held_) {
        // The fractions are kept between events, so slow movement adds up: from 100.5, two steps
        // of 0.4 give 100.9 and 101.3, and the pixel goes from 100 to 101.
        MoveWithin(heldX_, heldY_, dx, dy);
        lastPoint_ = {static_cast<LONG>(std::floor(heldX_)), static_cast<LONG>(std::floor(heldY_))};
        moved_ = true;
    }
}

void LayerPointer::OnFrame() {
    Route();
}

// One motion per frame, once every part of it (the point, the relative motion) has come.
void LayerPointer::Route() {
    if (!moved_ || !over_) {
        // Forgotten here, so that an old motion is not sent after the next enter.
        moved_ = false;
        return;
    }
    moved_ = false;
    input_.PointerMoved(lastWindow_, lastPoint_);
}

// Handles left and right presses over an attached surface; a left press also starts the hold and
// its release ends it.
void LayerPointer::OnButton(uint32_t time, uint32_t button, bool pressed) {
    if (!over_ || (button != BTN_LEFT && button != BTN_RIGHT)) {
        return;
    }
    const MouseButton which = button == BTN_LEFT ? MouseButton::Left : MouseButton::Right;
    Route(); // a motion of this frame comes first
    if (which == MouseButton::Left) {
        held_ = pressed;
        // The hold starts from the middle of the pixel, so a tiny step either way does not yet
        // change it.
        heldX_ = lastPoint_.x + 0.5;
        heldY_ = lastPoint_.y + 0.5;
    }
    if (pressed) {
        // Right presses do not reach clicks_, so they take no part in double-clicks.
        const bool doubleClick = which == MouseButton::Left &&
                                 clicks_.Press(lastWindow_, time, lastPoint_, DesktopClickLimits());
        input_.ButtonDown(lastWindow_, lastPoint_, which, doubleClick);
    } else {
        input_.ButtonUp(lastWindow_, lastPoint_, which);
    }
}

} // namespace nimbora::shell
