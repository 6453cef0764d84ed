/*
 * Swaps file descriptor 2 for the slave side of a pseudo-terminal and keeps the master side for
 * reading. The constructor sets master_ as its last step, so its early returns leave Ok() false
 * and standard error untouched. Take() drains the master, and the destructor puts the saved
 * descriptor back.
 */
#include "tests/support/TerminalStderr.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace nimbora::test {

TerminalStderr::TerminalStderr() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        return;
    }
    const char* name =
        ::grantpt(master) == 0 && ::unlockpt(master) == 0 ? ::ptsname(master) : nullptr;
    const int slave = name != nullptr ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (slave < 0) {
        ::close(master);
        return;
    }
    termios mode{};
    if (tcgetattr(slave, &mode) == 0) {
        cfmakeraw(&mode);
        tcsetattr(slave, TCSANOW, &mode);
    }
    // Text buffered so far belongs to the old standard error, so it goes out before the swap.
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(slave, STDERR_FILENO);
    ::close(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    master_ = master;
}

TerminalStderr::~TerminalStderr() {
    if (saved_ >= 0) {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    if (master_ >= 0) {
        ::close(master_);
    }
}

std::string TerminalStderr::Take() {
    std::fflush(stderr);
    std::string shown;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            shown.append(buffer, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // The non-blocking read found nothing more, or there is no terminal (master_ is -1).
            return shown;
        }
    }
}

} // namespace nimbora::test
