#pragma once
// The seat's pointer over the layer-shell windows, read from a pointer object of our own on
// GDK's Wayland connection, and reported to InputRouter in screen coordinates.
//
// Wayland gives pointer positions relative to the surface only, and a surface moved by its
// margins moves when the compositor applies the change, not when we ask: events sent before
// that are relative to the old place, events after to the new one; and while a button is
// held some compositors (sway) keep reporting against the place the surface had at the
// press. A naive drag that adds the surface's newest place to an event's point overshoots.
// So:
// - while the left button is held on a window, the pointer's own motion (the relative-pointer
//   protocol, when the compositor offers it) moves the point from the press on, kept within
//   the outputs as the compositor keeps its cursor;
// - otherwise, every move is committed at once with a sync request behind it, and the
//   sync's answer, which the compositor sends in order with the pointer's events, says from
//   which event on the new place counts.
// GDK's own events cannot be used for this: GDK queues them before we see them, out of step
// with our answers.
//
// Threads: the user-interface thread only (GDK's default event queue).

#include "host/SystemServices.h"
#include "shell/backends/toolkit/DoubleClick.h"
#include "shell/veskelex/InputRouter.h"

#include <cstdint>
#include <list>
#include <map>

struct wl_callback;
struct wl_display;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_surface;
struct zwp_relative_pointer_manager_v1;
struct zwp_relative_pointer_v1;

namespace nimbora::shell {

class LayerPointer {
public:
    // Drives `input` with the pointer of the display's seat.
    LayerPointer(wl_display* display, InputRouter& input);
    ~LayerPointer();
    LayerPointer(const LayerPointer&) = delete;
    LayerPointer& operator=(const LayerPointer&) = delete;

    // A window's surface, mapped with its top-left corner at `origin` on the screen.
    void Attach(wl_surface* surface, HWND window, POINT origin);
    void Detach(wl_surface* surface);
    // The window's margins were changed to put it at `origin`: commits the surface now and
    // takes `origin` for its events from the compositor's answer on.
    void Moved(wl_surface* surface, POINT origin);

    // Whether the seat has a pointer now.
    bool HasPointer() const { return pointer_ != nullptr; }
    // The last window the pointer was over, and its screen point there.
    HWND LastWindow() const { return lastWindow_; }
    POINT LastPoint() const { return lastPoint_; }

    // Wayland's callbacks.
    void OnGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    void OnCapabilities(uint32_t capabilities);
    void OnEnter(wl_surface* surface, double x, double y);
    void OnLeave(wl_surface* surface);
    void OnMotion(double x, double y);
    void OnButton(uint32_t time, uint32_t button, bool pressed);
    void OnRelativeMotion(double dx, double dy);
    void OnFrame();
    void OnSynced(wl_callback* callback);

private:
    struct PendingMove {
        wl_callback* Callback = nullptr;
        POINT Origin{};
    };
    struct Surface {
        HWND Window = nullptr;
        POINT Origin{}; // the place the compositor has applied
        std::list<PendingMove> Pending;
    };
    POINT ScreenPoint(double x, double y) const;
    void ReleasePointer();
    void Route();

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    zwp_relative_pointer_manager_v1* relativeManager_ = nullptr;
    zwp_relative_pointer_v1* relative_ = nullptr;
    // A left press on one of our windows is held: the point follows the relative motion.
    bool held_ = false;
    double heldX_ = 0;
    double heldY_ = 0;
    bool moved_ = false; // a motion in this frame, not routed yet
    std::map<wl_surface*, Surface> surfaces_;
    wl_surface* over_ = nullptr; // the surface of ours the pointer is on
    POINT local_{};              // its point on that surface
    HWND lastWindow_ = nullptr;
    POINT lastPoint_{};
    InputRouter& input_;
    DoubleClick clicks_;
};

} // namespace nimbora::shell
