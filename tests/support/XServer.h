#pragma once
// A private X desktop for tests: Xvfb on a display number it picks itself (-displayfd), a real
// window manager (openbox) and, on request, a compositor (picom or xcompmgr), with a solid
// root background. Every process it starts is ended by Stop() and by the destructor, and the
// children die with the test process if it is killed (parent-death signal).
//
// Queries (window properties, geometry, the client list) go through an Xlib connection of
// the fixture's own; input and screenshots go through the usual X tools (xdotool, import),
// run as child processes with DISPLAY set to this server.
//
// Threads: one object per test binary, used from the thread that started it, except Run(),
// which any thread may call (a helper thread answers modal menus and dialogs that way).

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace nimbora::test {

enum class Compositor { Off, Picom, Xcompmgr };

struct XRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
};

struct CommandResult {
    int Status = -1;    // exit status; -1 when it could not run or was killed at the time limit
    std::string Output; // standard output
};

class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts Xvfb (the given screen size, 24 bits) and openbox, waits until both are ready,
    // paints the root `background` ("#rrggbb"). Sets DISPLAY (and GDK_BACKEND, NO_AT_BRIDGE)
    // in this process's environment so that toolkits started later use the server.
    bool Start(std::string& error, int width = 1280, int height = 800,
               const std::string& background = "#00a000");
    void Stop();
    bool Running() const { return xvfb_ > 0; }
    const std::string& DisplayName() const { return display_; }

    // Starts or stops the compositor and waits until the screen says so; the background is
    // painted again after a start (a compositor hides the plain root background).
    bool SetCompositor(Compositor compositor, std::string& error);
    bool Composited() const;

    // Runs a program with DISPLAY set; kills it at the time limit.
    CommandResult Run(const std::vector<std::string>& argv,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // The whole screen as a PNG file (ImageMagick's import, which reads composited pixels).
    bool Screenshot(const std::string& path, std::string& error) const;

    // Window queries. Windows are X ids.
    std::vector<unsigned long> ClientList() const; // _NET_CLIENT_LIST of the window manager
    // Names of the atoms in an ATOM-typed property (_NET_WM_STATE, _NET_WM_WINDOW_TYPE).
    std::vector<std::string> Atoms(unsigned long window, const std::string& property) const;
    // The first value of a CARDINAL or WINDOW property (_NET_WM_DESKTOP, _NET_ACTIVE_WINDOW).
    std::optional<unsigned long> Cardinal(unsigned long window, const std::string& property) const;
    unsigned long Root() const;
    // The window's place on the screen (its own area, without a frame).
    std::optional<XRect> Geometry(unsigned long window) const;
    bool Viewable(unsigned long window) const;
    // A window anywhere in the tree whose title (_NET_WM_NAME or WM_NAME) is `title`; 0 when
    // none.
    unsigned long FindByTitle(const std::string& title) const;
    // Mapped override-redirect windows (menus, tooltips) on the screen, topmost last.
    std::vector<unsigned long> Popups() const;

    // Waits until `condition` holds or the time passes, calling `pump` between tries (a test
    // that runs a GLib loop passes one that iterates it). Tries about every 10 ms.
    static bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                        const std::function<void()>& pump = nullptr);

private:
    pid_t Spawn(const std::vector<std::string>& argv, int outFd = -1, int extraFd = -1) const;
    bool PaintBackground(std::string& error);
    static void End(pid_t& pid);

    pid_t xvfb_ = -1;
    pid_t windowManager_ = -1;
    pid_t compositor_ = -1;
    std::string display_;
    std::string background_;
    void* connection_ = nullptr; // Display*
};

} // namespace nimbora::test
