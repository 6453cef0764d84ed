#include "shell/app/StopSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace nimbora::shell {
namespace {

// What the handler may touch: plain values only.
struct SignalState {
    volatile std::sig_atomic_t first = 0;
    int readFd = -1;
    int writeFd = -1;
    struct sigaction previousInt {};
    struct sigaction previousTerm {};
};

SignalState state;

void OnSignal(int number) {
    const int saved = errno;
    if (state.first == 0) {
        state.first = number;
    }
    const char byte = 1;
    // The pipe never blocks; one byte in it is enough.
    [[maybe_unused]] const ssize_t n = ::write(state.writeFd, &byte, 1);
    errno = saved;
}

} // namespace

StopSignals::StopSignals() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        state.readFd = fds[0];
        state.writeFd = fds[1];
    }
    state.first = 0;
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &state.previousInt);
    sigaction(SIGTERM, &action, &state.previousTerm);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &state.previousInt, nullptr);
    sigaction(SIGTERM, &state.previousTerm, nullptr);
    ::close(state.readFd);
    ::close(state.writeFd);
    state.readFd = state.writeFd = -1;
}

int StopSignals::Fd() const {
    return state.readFd;
}

int StopSignals::Signal() const {
    return state.first;
}

} // namespace nimbora::shell
