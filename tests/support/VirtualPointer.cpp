/*
 * Drives a compositor's pointer through hand-written tables of the virtual-pointer protocol.
 * Open() connects, lets the registry callbacks bind the manager and a seat during one round trip,
 * and creates the device from the two. After that each movement or button change is one timed
 * request from Send() followed by Frame(), which waits for the compositor. Until pointer_ is set,
 * the movement and button calls do nothing.
 */
#include "tests/support/VirtualPointer.h"

#include <chrono>
#include <cstring>
#include <wayland-client.h>

namespace nimbora::test {
namespace {

// The virtual-pointer protocol's interfaces, as its description gives them (no generated
// code: only the requests used here, in their order).
extern const wl_interface kPointerInterface;
// One entry for each argument of "?on": the seat, which may be null, and the new pointer object.
const wl_interface* const kCreateTypes[] = {&wl_seat_interface, &kPointerInterface};
// Five nulls, because the longest signature using this table, "uuuuu", has five arguments and none
// names an interface.
const wl_interface* const kNoTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_message kManagerRequests[] = {
    {"create_virtual_pointer", "?on", const_cast<const wl_interface**>(kCreateTypes)},
    {"destroy", "", const_cast<const wl_interface**>(kNoTypes)},
};
const wl_interface kManagerInterface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, kManagerRequests, 0, nullptr};
// A request's position here is the opcode sent on the wire, so unused requests must keep their
// place in the table.
const wl_message kPointerRequests[] = {
    {"motion", "uff", const_cast<const wl_interface**>(kNoTypes)},
    {"motion_absolute", "uuuuu", const_cast<const wl_interface**>(kNoTypes)},
    {"button", "uuu", const_cast<const wl_interface**>(kNoTypes)},
    {"axis", "uuf", const_cast<const wl_interface**>(kNoTypes)},
    {"frame", "", const_cast<const wl_interface**>(kNoTypes)},
    {"axis_source", "u", const_cast<const wl_interface**>(kNoTypes)},
    {"axis_stop", "uu", const_cast<const wl_interface**>(kNoTypes)},
    {"axis_discrete", "uufi", const_cast<const wl_interface**>(kNoTypes)},
    {"destroy", "", const_cast<const wl_interface**>(kNoTypes)},
};
const wl_interface kPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9,
                                        kPointerRequests,          0, nullptr};

// Indexes into kPointerRequests: "motion" is 0, so "motion_absolute" is 1 and "destroy" is 8.
enum Request { kMotionAbsolute = 1, kButton = 2, kFrame = 4, kDestroy = 8 };

} // namespace

// Registry callbacks, run inside the first round trip of Open(). The first manager and the first
// seat announced are kept; later ones are ignored.
struct VirtualPointerRegistry {
    static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t) {
        auto* self = static_cast<VirtualPointer*>(data);
        if (std::strcmp(interface, kManagerInterface.name) == 0 && !self->manager_) {
            self->manager_ =
                static_cast<wl_proxy*>(wl_registry_bind(registry, name, &kManagerInterface, 1));
        } else if (std::strcmp(interface, "wl_seat") == 0 && !self->seat_) {
            self->seat_ =
                static_cast<wl_proxy*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        }
    }
    static void Remove(void*, wl_registry*, uint32_t) {}
};

// Each member is checked on its own, because Open() can fail with only some of them set.
VirtualPointer::~VirtualPointer() {
    if (pointer_) {
        // wl_proxy_destroy only frees the client's side; this request is what tells the compositor
        // to remove the device.
        wl_proxy_marshal(pointer_, kDestroy);
        wl_proxy_destroy(pointer_);
    }
    if (manager_) {
        wl_proxy_destroy(manager_);
    }
    if (seat_) {
        wl_proxy_destroy(seat_);
    }
    if (display_) {
        // Sends the queued destroy request and waits until it is handled, before the connection
        // closes.
        wl_display_roundtrip(display_);
        wl_display_disconnect(display_);
    }
}

bool VirtualPointer::Open(const std::string& display, int layoutWidth, int layoutHeight,
                          std::string& error) {
    display_ = wl_display_connect(display.c_str());
    if (!display_) {
        error = "cannot connect to " + display;
        return false;
    }
    static const wl_registry_listener kListener{&VirtualPointerRegistry::Global,
                                                &VirtualPointerRegistry::Remove};
    wl_registry* registry = wl_display_get_registry(display_);
    wl_registry_add_listener(registry, &kListener, this);
    wl_display_roundtrip(display_);
    wl_registry_destroy(registry);
    if (!manager_ || !seat_) {
        error = "the compositor offers no virtual pointer";
        return false;
    }
    // Opcode 0 is create_virtual_pointer; the final nullptr holds the place of the new object's
    // id, which libwayland fills in.
    pointer_ = wl_proxy_marshal_constructor(manager_, 0, &kPointerInterface, seat_, nullptr);
    SetLayout(layoutWidth, layoutHeight);
    return wl_display_roundtrip(display_) >= 0;
}

// The size goes out with each absolute motion, so a change takes effect at the next MoveTo().
void VirtualPointer::SetLayout(int width, int height) {
    width_ = width;
    height_ = height;
}

// Event times in milliseconds of a steady clock, as a device gives them (toolkits compare
// them: a menu ignores a release that comes too soon after it opened).
static unsigned Now() {
    // Cut to 32 bits, the width of the protocol's time argument, so it wraps after about 49.7 days
    // of clock time.
    return static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Any request other than kMotionAbsolute is sent as a button event, with a the button and b its
// state; c and d are then unused.
void VirtualPointer::Send(int request, int a, int b, int c, int d) {
    time_ = Now();
    if (request == kMotionAbsolute) {
        wl_proxy_marshal(pointer_, kMotionAbsolute, time_, static_cast<uint32_t>(a),
                         static_cast<uint32_t>(b), static_cast<uint32_t>(c),
                         static_cast<uint32_t>(d));
    } else {
        wl_proxy_marshal(pointer_, kButton, time_, static_cast<uint32_t>(a),
                         static_cast<uint32_t>(b));
    }
}

// Closes the group of events sent so far, so that the compositor passes them on together.
void VirtualPointer::Frame() {
    wl_proxy_marshal(pointer_, kFrame);
    wl_display_roundtrip(display_);
}

void VirtualPointer::MoveTo(int x, int y) {
    if (!pointer_) {
        return;
    }
    // The arguments travel as unsigned, so -5 would become 4294967291; negative values are raised
    // to 0. In a 1280 x 800 layout, (640, 200) means half across and a quarter down.
    Send(kMotionAbsolute, x < 0 ? 0 : x, y < 0 ? 0 : y, width_, height_);
    Frame();
}

void VirtualPointer::Press(int button) {
    if (pointer_) {
        Send(kButton, button, WL_POINTER_BUTTON_STATE_PRESSED, 0, 0);
        Frame();
    }
}

void VirtualPointer::Release(int button) {
    if (pointer_) {
        Send(kButton, button, WL_POINTER_BUTTON_STATE_RELEASED, 0, 0);
        Frame();
    }
}

// Press and release are two frames with a round trip each but no pause between; to hold the button
// longer, call Press() and Release() separately.
void VirtualPointer::Click(int button) {
    Press(button);
    Release(button);
}

} // namespace nimbora::test
