/*
 * Forks a child whose output goes to the far side of a new pseudo-terminal, while the parent reads
 * the near side until the other one closes or the time runs out. The terminal's modes are set
 * before the fork, so the program finds them in place when it starts. The loop that collects the
 * output also types the text, once it finds the awaited prompt in what it has collected. The child
 * is reaped last, and its exit status goes back with the output.
 */
#include "tests/support/PseudoTerminal.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace nimbora::test {

TerminalRun RunOnTerminal(const std::vector<std::string>& argv, const Typing* typing,
                          std::chrono::milliseconds limit) {
    TerminalRun run;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        return run;
    }
    const std::string name = ::ptsname(master);
    const int slave = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    ::tcgetattr(slave, &raw);
    if (typing == nullptr) {
        raw.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    }
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(slave, TCSANOW, &raw);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(slave, STDOUT_FILENO);
        ::dup2(slave, STDERR_FILENO);
        const int in = typing ? slave : ::open("/dev/null", O_RDONLY);
        ::dup2(in, STDIN_FILENO);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(slave);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    // With nothing to type this starts as true, so the loop never follows the null pointer.
    bool typed = typing == nullptr;
    for (;;) {
        // Searches all that was shown so far, so a prompt split over two reads is still found.
        if (!typed && run.Shown.find(typing->After) != std::string::npos) {
            typed = ::write(master, typing->Text.data(), typing->Text.size()) >= 0;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The cast rounds down, so less than a millisecond left counts as over; poll thus never
        // gets a negative time, which would mean waiting without end.
        if (left.count() <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd watched{master, POLLIN, 0};
        if (::poll(&watched, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            break;
        }
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0) {
            run.Shown.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            break; // EIO: every end of the terminal's other side is closed
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace nimbora::test
