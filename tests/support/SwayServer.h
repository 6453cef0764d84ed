#pragma once
// A private Wayland desktop for tests: headless sway (software rendering, no input devices,
// no XWayland) with one output of the given size and a solid background. sway refuses to run
// as root, so when the tests run as root it runs as the unprivileged user kUser, made on
// first use; its runtime folder is its own (mode 0700) and holds its config, log and sockets.
// Root reaches the sockets anyway; a non-root test runs sway as itself.
//
// Screenshots come from grim, commands go through swaymsg. Every process it starts is ended
// by stop() and by the destructor, and dies with the test process if that is killed.
//
// Threads: one object per test binary, used from the thread that started it; run() may be
// called from any thread.

#include "tests/support/XServer.h"

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace nimbora::test {

class SwayServer {
public:
    static constexpr const char* kUser = "nimbora-sway";

    SwayServer() = default;
    ~SwayServer();
    SwayServer(const SwayServer&) = delete;
    SwayServer& operator=(const SwayServer&) = delete;

    // Starts sway and waits for its Wayland and IPC sockets; false with `error` saying why
    // (no sway, no user for it, it ended). Sets XDG_RUNTIME_DIR (its folder), WAYLAND_DISPLAY
    // and SWAYSOCK in this process's environment, so that toolkits started later use it, and
    // unsets DISPLAY, so that nothing falls back to X11 unseen.
    // With `exportEnvironment` false the environment is left alone (a second desktop).
    bool Start(std::string& error, int width = 1280, int height = 800,
               const std::string& background = "#00a000", bool exportEnvironment = true);
    // The variables a client needs to reach this desktop ("NAME=value").
    std::vector<std::string> Environment() const;
    // Ends sway: its clients see their display end.
    void Stop();
    bool Running() const { return pid_ > 0; }
    // The Wayland socket's full path (a value for WAYLAND_DISPLAY).
    const std::string& Display() const { return display_; }
    // sway's own output, as its log says when a start fails.
    std::string Log() const;

    // Runs a program with WAYLAND_DISPLAY and SWAYSOCK set; kills it at the time limit.
    CommandResult Run(const std::vector<std::string>& argv,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // swaymsg with these arguments; true when it succeeded.
    bool Command(const std::vector<std::string>& args) const;
    // The whole layout as a PNG file.
    bool Screenshot(const std::string& path, std::string& error) const;

private:
    pid_t pid_ = -1;
    std::string folder_;
    std::string display_;
    std::string ipc_;
};

} // namespace nimbora::test
