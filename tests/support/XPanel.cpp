/*
 * Plays the part of a desktop panel towards the window manager. Show() opens a connection,
 * describes the window through properties, maps it and then polls WorkArea() until the reserved
 * strip has taken effect. The connection and window stay in the object even when Show() fails
 * after making them, and the destructor releases them.
 */
#include "tests/support/XPanel.h"

#include "tests/support/XServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace nimbora::test {
namespace {

Display* PanelDisplay(void* connection) {
    return static_cast<Display*>(connection);
}

} // namespace

// The window goes before the connection it was made on.
XPanel::~XPanel() {
    if (Display* dpy = PanelDisplay(connection_)) {
        if (window_ != 0) {
            XDestroyWindow(dpy, window_);
        }
        XCloseDisplay(dpy);
    }
}

bool XPanel::Show(const std::string& display, int width, int height, std::string& error) {
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy) {
        error = "cannot open the display " + display;
        return false;
    }
    connection_ = dpy;
    const Window root = DefaultRootWindow(dpy);
    const unsigned long grey = 0x808080;
    window_ = XCreateSimpleWindow(dpy, root, 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, grey, grey);
    // The type, struts and position hints are all set before XMapWindow, so the window manager
    // finds them when it first handles the window.
    const Atom type = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
    const Atom dock = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(dpy, window_, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dock), 1);
    // left, right, top, bottom, then the start and end of each: the top edge, all across.
    const long partial[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0};
    // Format 32 means an array of long to Xlib, whatever the width of long. For a width of 1280
    // and a height of 30, top is 30 and its span is 0 to 1279, as the end is inclusive.
    XChangeProperty(dpy, window_, XInternAtom(dpy, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(partial), 12);
    // The older property is just the first four of the same numbers, without the spans.
    XChangeProperty(dpy, window_, XInternAtom(dpy, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(partial), 4);
    XStoreName(dpy, window_, "test panel");
    // Asked for at the top, or the window manager chooses where a dock goes.
    XSizeHints hints{};
    hints.flags = USPosition | PPosition;
    XSetWMNormalHints(dpy, window_, &hints);
    XMapWindow(dpy, window_);
    XFlush(dpy);
    if (!XServer::WaitFor(
            [&] {
                // Element 1 is the work area's y, which equals the panel's height once the strip
                // is left out.
                const auto area = WorkArea();
                return area && (*area)[1] == height;
            },
            std::chrono::seconds(10))) {
        error = "the window manager's work area did not leave out the panel";
        return false;
    }
    return true;
}

// Asks the server afresh on each call. Gives nullopt before a connection exists, and when the
// property is missing, is not in format 32 or holds fewer than four values.
std::optional<std::array<long, 4>> XPanel::WorkArea() const {
    Display* dpy = PanelDisplay(connection_);
    if (!dpy) {
        return std::nullopt;
    }
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Reads at most four values, so with several desktops only the first one's area is fetched.
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_WORKAREA", False), 0,
                           4, False, XA_CARDINAL, &actual, &format, &count, &after,
                           &data) != Success ||
        !data) {
        return std::nullopt;
    }
    std::optional<std::array<long, 4>> area;
    if (format == 32 && count >= 4) {
        const long* values = reinterpret_cast<const long*>(data);
        area = std::array<long, 4>{values[0], values[1], values[2], values[3]};
    }
    // The values were copied into area above, so Xlib's buffer can go.
    XFree(data);
    return area;
}

} // namespace nimbora::test
