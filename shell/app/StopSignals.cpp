/*
 * Catches SIGINT and SIGTERM with a handler that notes the first signal and writes a byte into a
 * pipe, whose read end a waiting loop can poll. The state is one file-wide object, because a
 * signal handler gets no instance pointer.
 */
#include "shell/app/StopSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace nimbora::shell {
namespace {

// What the handler may touch: plain values only.
struct SignalState {
    volatile std::sig_atomic_t First = 0;
    int ReadFd = -1;
    int WriteFd = -1;
    struct sigaction PreviousInt {};
    struct sigaction PreviousTerm {};
};

SignalState state;

void OnSignal(int number) {
    // The write may change errno under the code that was interrupted, so it is put back at the
    // end.
    const int saved = errno;
    if (state.First == 0) {
        state.First = number;
    }
    const char byte = 1;
    // The pipe never blocks; one byte in it is enough.
    [[maybe_unused]] const ssize_t n = ::write(state.WriteFd, &byte, 1);
    errno = saved;
}

} // namespace

StopSignals::StopSignals() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        state.ReadFd = fds[0];
        state.WriteFd = fds[1];
    }
    // The pipe and this reset come before the handlers are installed; a signal arriving right
    // afterwards is then neither lost nor erased.
    state.First = 0;
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &state.PreviousInt);
    sigaction(SIGTERM, &action, &state.PreviousTerm);
}

StopSignals::~StopSignals() {
    // The old handlers return first, so that OnSignal can't write to a closed descriptor.
    sigaction(SIGINT, &state.PreviousInt, nullptr);
    sigaction(SIGTERM, &state.PreviousTerm, nullptr);
    ::close(state.ReadFd);
    ::close(state.WriteFd);
    state.ReadFd = state.WriteFd = -1;
}

int StopSignals::Fd() const {
    return state.ReadFd;
}

int StopSignals::Signal() const {
    return state.First;
}

} // namespace nimbora::shell
