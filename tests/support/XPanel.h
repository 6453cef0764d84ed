#pragma once
// A panel on a private X desktop, as a desktop's own panel makes it: a dock window along the
// top edge that reserves its height with _NET_WM_STRUT_PARTIAL (and _NET_WM_STRUT), painted
// grey, so that the window manager's work area leaves it out. It stays until the object goes.
//
// Threads: one thread; the object keeps an Xlib connection of its own.

#include <array>
#include <optional>
#include <string>

namespace nimbora::test {

class XPanel {
public:
    XPanel() = default;
    ~XPanel();
    XPanel(const XPanel&) = delete;
    XPanel& operator=(const XPanel&) = delete;

    // Shows the panel on the display, `height` pixels high across a screen `width` wide, and
    // waits (up to 10 s) until the window manager's work area begins below it.
    bool Show(const std::string& display, int width, int height, std::string& error);

    // The root window's _NET_WORKAREA for the first desktop: x, y, width, height.
    std::optional<std::array<long, 4>> WorkArea() const;

private:
    void* connection_ = nullptr; // Display*
    unsigned long window_ = 0;
};

} // namespace nimbora::test
