/*
 * Connects to the Wayland display, asks for its registry and reports whether the layer shell is
 * among the globals announced. ProbeWayland hands a local flag to OnGlobal as listener data, then
 * RoundTrip pumps events until the display has answered a sync request or the time is up. The flag
 * means something only after an answered round trip, so that result is tested first.
 */
#include "shell/backends/layershell/WaylandProbe.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <wayland-client.h>

namespace nimbora::shell {
namespace {

void OnGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
    if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0) {
        *static_cast<bool*>(data) = true;
    }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

// How long the display may take to list its globals.
constexpr int kAnswerMilliseconds = 3000;

void OnDone(void* data, wl_callback*, uint32_t) {
    *static_cast<bool*>(data) = true;
}

// wl_display_roundtrip with a time limit: a socket that takes the connection and never
// answers must not hang the start.
bool RoundTrip(wl_display* display) {
    bool done = false;
    // Static because libwayland keeps the pointer to the listener, not a copy.
    static const wl_callback_listener kDone{&OnDone};
    // The display handles requests in order, so when this sync is answered, the globals for the
    // earlier registry request have already arrived.
    wl_callback* callback = wl_display_sync(display);
    wl_callback_add_listener(callback, &kDone, &done);
    // Fixed once, so that other events cannot extend the wait: after 2900 ms of them, 100 ms are
    // left.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMilliseconds);
    bool ok = true;
    while (ok && !done) {
        // Preparing fails while events are still queued; they are dispatched first, which may
        // already set done.
        while (wl_display_prepare_read(display) != 0) {
            wl_display_dispatch_pending(display);
        }
        if (done) {
            wl_display_cancel_read(display);
            break;
        }
        // Requests are only buffered until now; without the flush the display would never see the
        // sync.
        wl_display_flush(display);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd fd{wl_display_get_fd(display), POLLIN, 0};
        if (left <= 0 || poll(&fd, 1, static_cast<int>(left)) <= 0) {
            wl_display_cancel_read(display);
            ok = false;
            break;
        }
        // Reading ends the prepared read, so no cancel is needed here; it only queues events, and
        // the dispatch runs the listeners.
        ok = wl_display_read_events(display) == 0 && wl_display_dispatch_pending(display) >= 0;
    }
    wl_callback_destroy(callback);
    return ok && done;
}

} // namespace

base::Result<void, WaylandOffer> ProbeWayland() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // Tested here because libwayland falls back to a default name when the variable is unset.
    if (!name || !*name) {
        return base::Fail(WaylandOffer::NoDisplay, "WAYLAND_DISPLAY is not set");
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) {
        // GDK opens no Wayland display without it, even by a full path.
        return base::Fail(WaylandOffer::Refused,
                          "XDG_RUNTIME_DIR is not set, which Wayland clients need");
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        return base::Fail(WaylandOffer::Refused,
                          std::string("cannot connect to the Wayland display ") + name);
    }
    bool layerShell = false;
    static const wl_registry_listener kListener{&OnGlobal, &OnGlobalRemove};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kListener, &layerShell);
    const bool answered = RoundTrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered) {
        return base::Fail(WaylandOffer::Refused,
                          std::string("the Wayland display ") + name + " does not answer");
    }
    if (!layerShell) {
        return base::Fail(WaylandOffer::NoLayerShell,
                          std::string("the Wayland display ") + name + " offers no layer shell");
    }
    return {};
}

} // namespace nimbora::shell
