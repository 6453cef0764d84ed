/*
 * Runs a private X desktop out of child processes: Xvfb as the screen, openbox as the window
 * manager and, on request, a compositor. Start() brings them up in that order and waits for a sign
 * of readiness from each, since the next step depends on it; Stop() takes them down in reverse.
 * One Xlib connection, held from Start() to Stop(), serves the window queries, which need a
 * started server. Helper programs such as hsetroot and import go through Run(), and much of the
 * waiting goes through WaitFor().
 */
#include "tests/support/XServer.h"

#include "tests/support/Process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib's Status macro would rewrite the Status fields of the results below.
#undef Status
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace nimbora::test {
namespace {

using Clock = std::chrono::steady_clock;

Display* Dpy(void* connection) {
    return static_cast<Display*>(connection);
}

// Errors of queries on windows that went away meanwhile are expected; Xlib's default
// handler would end the process.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// Also reaps the child when it has ended, so a true result comes once per process and the pid must
// be dropped afterwards.
bool Exited(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// Reads a text property, at most 16384 bytes of it (4096 units of four). A missing property,
// another type or a format other than 8 gives an empty string.
std::string Property(Display* dpy, Window window, const char* name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(dpy, window, XInternAtom(dpy, name, False), 0, 4096, False, type,
                           &actual, &format, &count, &after, &data) == Success &&
        data) {
        if (format == 8) {
            value.assign(reinterpret_cast<char*>(data), count);
        }
        XFree(data);
    }
    return value;
}

// Reads a list of 32-bit values, at most 65536 of them. A missing property and an empty one look
// the same to the caller: an empty vector.
std::vector<unsigned long> Longs(Display* dpy, Window window, const char* name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(dpy, window, XInternAtom(dpy, name, False), 0, 65536, False, type,
                           &actual, &format, &count, &after, &data) == Success &&
        data) {
        if (format == 32) {
            const auto* items = reinterpret_cast<unsigned long*>(data); // Xlib widens to long
            // 32-bit values, sign-extended by Xlib on 64-bit machines.
            for (unsigned long i = 0; i < count; ++i) {
                // A stored -1 arrives as 0xFFFFFFFFFFFFFFFF where long has 64 bits; the mask
                // brings it back to 0xFFFFFFFF.
                values.push_back(items[i] & 0xFFFFFFFFul);
            }
        }
        XFree(data);
    }
    return values;
}

// Direct children in stacking order, the lowest first, as XQueryTree gives them; empty when the
// window is gone.
std::vector<Window> Children(Display* dpy, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(dpy, window, &root, &parent, &children, &count) && children) {
        result.assign(children, children + count);
        XFree(children);
    }
    return result;
}

} // namespace

XServer::~XServer() {
    Stop();
}

// Starts a program and returns its pid, or -1 when fork fails. A program that cannot be executed
// shows only later, as a child that ended with status 127.
pid_t XServer::Spawn(const std::vector<std::string>& argv, int outFd, int extraFd) const {
    // Everything the child needs is made before the fork: other threads may hold locks.
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        // An inherited DISPLAY is dropped, so the child sees this desktop's display or, while
        // display_ is still empty (for Xvfb itself), none.
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) {
            environment.emplace_back(*e);
        }
    }
    if (!display_.empty()) {
        environment.push_back("DISPLAY=" + display_);
    }
    std::vector<char*> envp;
    // Pointers are taken only once the list is complete, because growing it could move the
    // strings.
    for (std::string& e : environment) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    const bool quiet = getenv("NIMBORA_XSERVER_VERBOSE") == nullptr;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    // Child: dies with the test process, whatever ends it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before prctl took effect, and then no signal would ever come; a
    // changed parent pid shows that.
    if (getppid() != parent) {
        _exit(127);
    }
    // A process group of its own keeps the terminal's Ctrl+C from reaching the child directly.
    setpgid(0, 0);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(outFd >= 0 ? outFd : null, 1);
    if (quiet) {
        dup2(null, 2);
    }
    if (extraFd >= 0) {
        // Number 3 must match the value given to Xvfb after -displayfd.
        dup2(extraFd, 3);
    }
    execvpe(args[0], args.data(), envp.data());
    // _exit, not exit: the child must not run the test's exit handlers or write out its copied
    // stdio buffers.
    _exit(127);
}

// Asks the process to end, allows it 3 s, then kills it. Either way it is reaped and pid becomes
// -1, so a second call does nothing.
void XServer::End(pid_t& pid) {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    while (!Exited(pid)) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid = -1;
}

// Starts from a clean state by ending whatever runs already, which also empties display_. Each
// failure after the pipe is made, except one in painting the background, calls Stop() before it
// returns false.
bool XServer::Start(std::string& error, int width, int height, const std::string& background) {
    Stop();
    background_ = background;
    int fds[2];
    if (pipe(fds) != 0) {
        error = std::strerror(errno);
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    xvfb_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "+extension", "Composite",
                   "-nolisten", "tcp", "-noreset"},
                  -1, fds[1]);
    // With the parent's copy of the write end closed, read() can report end of file once the
    // child's copies are gone too.
    close(fds[1]);
    // Xvfb writes the display number once it accepts connections.
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    // The number may come in pieces, so only the line feed ends it. The poll returns after 100 ms
    // at most, so an Xvfb that ended is noticed early.
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buffer[32];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            number.append(buffer, static_cast<std::size_t>(n));
        }
        if (Exited(xvfb_)) {
            // Already reaped by Exited(), so Stop() must not signal this pid.
            xvfb_ = -1;
            break;
        }
    }
    close(fds[0]);
    if (xvfb_ <= 0 || number.find('\n') == std::string::npos) {
        error = "Xvfb did not start (is the xvfb package installed?)";
        Stop();
        return false;
    }
    // "99\n" becomes ":99".
    display_ = ":" + number.substr(0, number.find('\n'));
    XSetErrorHandler(&IgnoreXError);
    connection_ = XOpenDisplay(display_.c_str());
    if (!connection_) {
        error = "cannot connect to Xvfb on " + display_;
        Stop();
        return false;
    }
    // Changed for the whole test process, so that toolkits initialised later open this desktop
    // through X11; Stop() leaves these variables as they are.
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    unsetenv("WAYLAND_DISPLAY");

    windowManager_ = Spawn({"openbox", "--sm-disable"});
    Display* dpy = Dpy(connection_);
    const Window root = DefaultRootWindow(dpy);
    // A window manager that follows the EWMH standard sets this property on the root window to
    // announce itself.
    const bool managed =
        WaitFor([&] { return !Longs(dpy, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty(); },
                std::chrono::seconds(20));
    if (!managed || Exited(windowManager_)) {
        windowManager_ = -1;
        error = "the window manager (openbox) did not start";
        Stop();
        return false;
    }
    // The check window comes before openbox handles requests to map: a window mapped in
    // between stays unmapped. Ready once a probe of ours is mapped through it (asked again
    // until then).
    const Window probe = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
    const bool mapping = WaitFor(
        [&] {
            XMapWindow(dpy, probe);
            XFlush(dpy);
            return Viewable(probe);
        },
        std::chrono::seconds(20));
    // The probe must be gone before the desktop is handed over; XSync waits until the server has
    // handled that.
    XDestroyWindow(dpy, probe);
    XSync(dpy, False);
    if (!mapping) {
        error = "the window manager (openbox) maps no window";
        Stop();
        return false;
    }
    return PaintBackground(error);
}

// Uses the colour kept by Start(), so SetCompositor() can paint the same background again.
bool XServer::PaintBackground(std::string& error) {
    const CommandResult result = Run({"hsetroot", "-solid", background_});
    if (result.Status != 0) {
        error = "hsetroot failed";
        return false;
    }
    return true;
}

// The server goes last, and our connection is closed before it: Xlib ends the process when a
// connection it still uses breaks. Members that are unset are skipped, so it can follow a partial
// start or be called twice.
void XServer::Stop() {
    End(compositor_);
    End(windowManager_);
    if (connection_) {
        XCloseDisplay(Dpy(connection_));
        connection_ = nullptr;
    }
    End(xvfb_);
    display_.clear();
}

// By convention a compositing manager owns the selection _NET_WM_CM_Sn, where n is the screen
// number, so screen 0 has _NET_WM_CM_S0.
bool XServer::Composited() const {
    if (!connection_) {
        return false;
    }
    Display* dpy = Dpy(connection_);
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(dpy));
    return XGetSelectionOwner(dpy, XInternAtom(dpy, name.c_str(), False)) != None;
}

// Switches by ending the current compositor first, even when the same kind is asked for again. The
// background is painted anew after each successful switch.
bool XServer::SetCompositor(Compositor compositor, std::string& error) {
    End(compositor_);
    // The selection must be free before the next one starts, or the wait below would take the old
    // owner for the new compositor.
    if (!WaitFor([&] { return !Composited(); }, std::chrono::seconds(10))) {
        error = "the compositor did not end";
        return false;
    }
    switch (compositor) {
    case Compositor::Off:
        return PaintBackground(error);
    case Compositor::Picom:
        compositor_ = Spawn({"picom", "--backend", "xrender", "--config", "/dev/null"});
        break;
    case Compositor::Xcompmgr:
        compositor_ = Spawn({"xcompmgr"});
        break;
    }
    // Waiting also stops when the process ends, so a missing program does not cost the full 20 s;
    // the second test then tells the two outcomes apart.
    if (!WaitFor([&] { return Composited() || Exited(compositor_); }, std::chrono::seconds(20)) ||
        !Composited()) {
        compositor_ = -1;
        error = "the compositor did not start";
        return false;
    }
    return PaintBackground(error);
}

// Runs a program to its end on this desktop and collects its output. An empty argv gives a default
// result without starting anything.
CommandResult XServer::Run(const std::vector<std::string>& argv,
                           std::chrono::milliseconds limit) const {
    CommandResult result;
    if (argv.empty()) {
        return result;
    }
    try {
        const ProcessResult ran =
            RunProcess({argv[0], {argv.begin() + 1, argv.end()}, {"DISPLAY=" + display_}, {}, true},
                       {}, limit);
        // A run cut off by the limit counts as -1, but the output it gave until then is still
        // returned.
        result.Status = ran.TimedOut ? -1 : ran.Status;
        result.Output = ran.Out;
    } catch (const std::exception&) {
        // could not run: status -1
    }
    return result;
}

bool XServer::Screenshot(const std::string& path, std::string& error) const {
    const CommandResult result = Run({"import", "-window", "root", path});
    if (result.Status != 0) {
        error = "import failed for " + path;
        return false;
    }
    return true;
}

// The windows the window manager says it manages, so pop-ups that bypass it are not listed here;
// Popups() looks for those.
std::vector<unsigned long> XServer::ClientList() const {
    Display* dpy = Dpy(connection_);
    return Longs(dpy, DefaultRootWindow(dpy), "_NET_CLIENT_LIST", XA_WINDOW);
}

// Turns a property that lists atoms into their names; an atom without a name is left out.
std::vector<std::string> XServer::Atoms(unsigned long window, const std::string& property) const {
    Display* dpy = Dpy(connection_);
    std::vector<std::string> names;
    for (const unsigned long atom : Longs(dpy, window, property.c_str(), XA_ATOM)) {
        if (char* name = XGetAtomName(dpy, atom)) {
            names.emplace_back(name);
            XFree(name);
        }
    }
    return names;
}

// Takes the first value of the property whatever its type, so it also serves properties that hold
// a window or an atom. Values are unsigned: a stored -1 comes back as 4294967295.
std::optional<unsigned long> XServer::Cardinal(unsigned long window,
                                               const std::string& property) const {
    const std::vector<unsigned long> values =
        Longs(Dpy(connection_), window, property.c_str(), AnyPropertyType);
    if (values.empty()) {
        return std::nullopt;
    }
    return values.front();
}

unsigned long XServer::Root() const {
    return DefaultRootWindow(Dpy(connection_));
}

std::optional<XRect> XServer::Geometry(unsigned long window) const {
    Display* dpy = Dpy(connection_);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(dpy, window, &attributes)) {
        return std::nullopt;
    }
    int x = 0;
    int y = 0;
    Window child = 0;
    // The window's own x and y are relative to its parent, which may be a frame of the window
    // manager; translating its corner (0, 0) gives the place on the screen.
    if (!XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &x, &y, &child)) {
        return std::nullopt;
    }
    return XRect{x, y, attributes.width, attributes.height};
}

// IsViewable requires the ancestors to be mapped too, so a mapped window inside an unmapped frame
// does not count.
bool XServer::Viewable(unsigned long window) const {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(Dpy(connection_), window, &attributes) &&
           attributes.map_state == IsViewable;
}

// Searches the whole tree from the root, not just the client list, so unmanaged and unmapped
// windows are found too. The title must match exactly; 0 means no match.
unsigned long XServer::FindByTitle(const std::string& title) const {
    Display* dpy = Dpy(connection_);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    std::vector<Window> pending{DefaultRootWindow(dpy)};
    while (!pending.empty()) {
        const Window window = pending.back();
        pending.pop_back();
        // The UTF-8 name is tried first, then the older WM_NAME, which counts only when it has the
        // type STRING.
        if (Property(dpy, window, "_NET_WM_NAME", utf8) == title ||
            Property(dpy, window, "WM_NAME", XA_STRING) == title) {
            return window;
        }
        for (const Window child : Children(dpy, window)) {
            // Taken from the back, so the topmost child and everything under it are searched
            // before its lower siblings.
            pending.push_back(child);
        }
    }
    return 0;
}

// Menus, tooltips and the like: direct children of the root that bypass the window manager through
// override_redirect, listed from the lowest to the topmost.
std::vector<unsigned long> XServer::Popups() const {
    Display* dpy = Dpy(connection_);
    std::vector<unsigned long> found;
    for (const Window window : Children(dpy, DefaultRootWindow(dpy))) {
        XWindowAttributes attributes{};
        // Windows of 1 pixel in either direction are skipped, as toolkits keep such helper
        // windows. The attributes call fails for a window that went away after the listing, which
        // drops it too.
        if (XGetWindowAttributes(dpy, window, &attributes) && attributes.override_redirect &&
            attributes.map_state == IsViewable && attributes.width > 1 && attributes.height > 1) {
            found.push_back(window);
        }
    }
    return found;
}

// Polls about every 10 ms. The condition is tested before the time, so it is asked at least once
// even with a limit of 0, and a slow condition or pump can overrun the limit.
bool XServer::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit,
                      const std::function<void()>& pump) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (Clock::now() > deadline) {
            return false;
        }
        // Lets a caller run its event loop between tests, for conditions that come true only when
        // this thread handles events.
        if (pump) {
            pump();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace nimbora::test
