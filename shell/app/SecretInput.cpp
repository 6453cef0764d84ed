#include "shell/app/SecretInput.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace nimbora::shell {
namespace {

// The terminal's settings before the echo was turned off, for the signal handler too.
struct EchoState {
    termios Saved{};
    volatile std::sig_atomic_t Off = 0;
    struct sigaction PreviousInt {};
    struct sigaction PreviousTerm {};
};

EchoState echo;

void RestoreEcho() {
    if (echo.Off) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &echo.Saved);
        echo.Off = 0;
    }
}

void OnSignalWhileHidden(int number) {
    RestoreEcho();
    // Then the signal does what it would have done.
    sigaction(number, number == SIGINT ? &echo.PreviousInt : &echo.PreviousTerm, nullptr);
    raise(number);
}

class HiddenInput {
public:
    HiddenInput() {
        if (tcgetattr(STDIN_FILENO, &echo.Saved) != 0) {
            return;
        }
        struct sigaction action {};
        action.sa_handler = &OnSignalWhileHidden;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &echo.PreviousInt);
        sigaction(SIGTERM, &action, &echo.PreviousTerm);
        termios quiet = echo.Saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        echo.Off = 1;
        if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) {
            echo.Off = 0;
        }
    }
    ~HiddenInput() {
        RestoreEcho();
        sigaction(SIGINT, &echo.PreviousInt, nullptr);
        sigaction(SIGTERM, &echo.PreviousTerm, nullptr);
    }
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;
};

} // namespace

base::Result<std::string> ReadSecretLine(const std::string& prompt, std::size_t maxBytes) {
    const bool terminal = isatty(STDIN_FILENO) != 0;
    std::optional<HiddenInput> hidden;
    if (terminal) {
        // The echo goes first, and with it what was typed ahead (and shown): what is typed
        // after the prompt is kept.
        hidden.emplace();
        const std::string shown = prompt + ": ";
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, shown.data(), shown.size());
    }
    std::string line;
    bool ended = false; // by a line feed
    for (;;) {
        char byte = 0;
        const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return base::Fail(std::string("standard input cannot be read (") +
                              std::strerror(errno) + ")");
        }
        if (n == 0) {
            break;
        }
        if (byte == '\n') {
            ended = true;
            break;
        }
        // One past the limit (and a carriage return) tells a long line from a full one.
        if (line.size() > maxBytes + 1) {
            break;
        }
        line.push_back(byte);
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.empty() && !ended) {
        return base::Fail("standard input is empty");
    }
    if (line.size() > maxBytes) {
        std::fill(line.begin(), line.end(), '\0');
        return base::Fail("the line is longer than the " + std::to_string(maxBytes) +
                          " bytes it may hold");
    }
    return line;
}

} // namespace nimbora::shell
