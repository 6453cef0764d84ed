#pragma once
// A pointer device for a Wayland compositor that has none (headless sway): made through the
// compositor's virtual-pointer protocol on a connection of its own, it moves to points of the
// output layout and presses buttons as a mouse would. Each call returns once the compositor
// has handled it.
//
// sway's own "seat - cursor" commands are no stand-in: with no pointer device the seat offers
// clients no pointer at all, and with the button held they move the cursor without telling
// the surface under it.
//
// Threads: one thread at a time (a helper thread may drive it while the test's thread runs a
// modal menu).

#include <string>

struct wl_display;
struct wl_proxy;

namespace nimbora::test {

class VirtualPointer {
public:
    VirtualPointer() = default;
    ~VirtualPointer();
    VirtualPointer(const VirtualPointer&) = delete;
    VirtualPointer& operator=(const VirtualPointer&) = delete;

    // Connects to the display (a WAYLAND_DISPLAY value) and makes the device; the layout's
    // size maps points to the compositor's absolute motion.
    bool Open(const std::string& display, int layoutWidth, int layoutHeight, std::string& error);
    void SetLayout(int width, int height);

    void MoveTo(int x, int y);
    void Press(int button = kLeft);
    void Release(int button = kLeft);
    void Click(int button = kLeft);

    static constexpr int kLeft = 0x110;  // BTN_LEFT
    static constexpr int kRight = 0x111; // BTN_RIGHT

private:
    void Send(int request, int a, int b, int c, int d);
    void Frame();

    wl_display* display_ = nullptr;
    wl_proxy* manager_ = nullptr;
    wl_proxy* seat_ = nullptr;
    wl_proxy* pointer_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    unsigned time_ = 0;

    friend struct VirtualPointerRegistry;
};

} // namespace nimbora::test
