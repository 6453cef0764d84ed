/*
 * Starts a child with posix_spawn, feeds its input through a pipe and sends its output and errors
 * to files, which are read back whole on request. Files never fill up as a pipe does, so the child
 * is not blocked when nobody reads. The methods that wait go through Reap(), which collects the
 * exit status once and remembers it; the pidfd just lets them sleep until the child ends.
 */
#include "tests/support/Process.h"

#include "tests/support/Files.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace nimbora::test {
namespace {

// An entry without '=' is its own name, as find then gives npos and substr takes it all.
std::string NameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

// The test's environment with the launch's changes.
std::vector<std::string> ChildEnvironment(const ProcessLaunch& launch) {
    // Variables to be set are removed first as well, so the child gets one entry for each: with
    // PATH=/a inherited and PATH=/b set, only PATH=/b remains.
    std::vector<std::string> removed = launch.UnsetEnv;
    for (const std::string& entry : launch.SetEnv) {
        removed.push_back(NameOf(entry));
    }
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        if (std::find(removed.begin(), removed.end(), NameOf(entry)) == removed.end()) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), launch.SetEnv.begin(), launch.SetEnv.end());
    return env;
}

// The pointers lead into the given strings, so that vector must stay alive and unchanged until the
// spawn; the closing null is what exec needs to find the end.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

Process::Process(const ProcessLaunch& launch) {
    const std::string outPath = folder_.File("stdout");
    const std::string errPath = folder_.File("stderr");

    std::vector<std::string> argStore{launch.Program};
    argStore.insert(argStore.end(), launch.Args.begin(), launch.Args.end());
    std::vector<char*> argv = Pointers(argStore);
    std::vector<std::string> envStore = ChildEnvironment(launch);
    std::vector<char*> envp = Pointers(envStore);

    int pipeEnds[2];
    // Close-on-exec keeps both ends out of other children started meanwhile; the dup2 onto 0 below
    // gives this child a copy without that flag.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make a pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    if (!launch.WorkDir.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, launch.WorkDir.c_str());
    }
    // Nothing else of the test (its servers' sockets) goes to the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The test's servers ignore SIGPIPE, which a child would otherwise inherit.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const auto spawn = launch.SearchPath ? posix_spawnp : posix_spawn;
    const int rc =
        spawn(&pid_, launch.Program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[0]);
    input_ = pipeEnds[1];
    // The destructor does not run when the constructor throws, so the pipe's last end is closed
    // here.
    if (rc != 0) {
        ::close(input_);
        throw std::runtime_error("cannot start " + launch.Program);
    }
    // Gives -1 on kernels without the call; the waits then sleep in steps of 10 ms.
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

Process::~Process() {
    CloseInput();
    // A child still running is killed and then reaped, so that it stays behind neither running nor
    // as a zombie.
    if (!ended_) {
        ::kill(pid_, SIGKILL);
        Reap(true);
    }
    if (pidfd_ >= 0) {
        ::close(pidfd_);
    }
}

void Process::Write(const std::string& text) {
    // A child that has ended closed its end: the write fails instead of raising SIGPIPE in
    // the test (the signal is held for this thread and taken back afterwards).
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    std::size_t done = 0;
    while (input_ >= 0 && done < text.size()) {
        const ssize_t n = ::write(input_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    const timespec none{0, 0};
    // Takes a SIGPIPE raised by the write off the pending list without waiting. It must happen
    // before the old mask returns, or the signal would be delivered then.
    while (sigtimedwait(&pipeSignal, nullptr, &none) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void Process::CloseInput() {
    if (input_ >= 0) {
        ::close(input_);
        // The child sees the end of its input now; the -1 makes a second call do nothing and ends
        // a later Write() at once.
        input_ = -1;
    }
}

void Process::Signal(int signal) const {
    // After the reap the system may give the number to another process, which must not get the
    // signal.
    if (!ended_) {
        ::kill(pid_, signal);
    }
}

bool Process::Reap(bool block) {
    // A child can be reaped just once; a second waitpid would fail and be taken for a lost
    // process.
    if (ended_) {
        return true;
    }
    int wstatus = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid_, &wstatus, block ? 0 : WNOHANG);
        if (done == pid_) {
            break;
        }
        // With WNOHANG, 0 means that the child is still running.
        if (done == 0) {
            return false;
        }
        if (errno != EINTR) {
            throw std::runtime_error("lost the process");
        }
    }
    ended_ = true;
    status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    termSignal_ = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    return true;
}

bool Process::AwaitEnd(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Looks before it checks the time, so a limit of zero still notices a child that has already
    // ended.
    while (!Reap(false)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        if (pidfd_ >= 0) {
            // A pidfd becomes readable when its process ends, so poll returns at that moment or
            // when the time is up; the loop then reaps or gives up.
            pollfd ready{pidfd_, POLLIN, 0};
            ::poll(&ready, 1, static_cast<int>(left.count()));
        } else {
            ::usleep(10000); // kernels without pidfd: look again shortly
        }
    }
    return true;
}

bool Process::Wait(std::chrono::milliseconds limit) {
    if (AwaitEnd(limit)) {
        return true;
    }
    ::kill(pid_, SIGKILL);
    Reap(true);
    // Marks the timeout in place of a status; Reap() has recorded the kill itself in termSignal_.
    status_ = -1;
    return false;
}

bool Process::WaitForOutput(Stream stream, const std::string& text,
                            std::chrono::milliseconds limit) {
    return WaitForOutput(
        stream, [&text](const std::string& seen) { return seen.find(text) != std::string::npos; },
        limit);
}

bool Process::WaitForOutput(Stream stream, const std::function<bool(const std::string&)>& done,
                            std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const bool ended = Reap(false);
        // Read after the check for the end: what it wrote before it ended is all there.
        if (done(stream == Stream::Out ? Out() : Err())) {
            return true;
        }
        // The output has been looked at once more by now, so a child that ended without the text
        // gives false at once, without waiting out the limit.
        if (ended || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // The output is a file: look again after a short wait, cut short by the end.
        if (pidfd_ >= 0) {
            pollfd ready{pidfd_, POLLIN, 0};
            ::poll(&ready, 1, 10);
        } else {
            ::usleep(10000);
        }
    }
}

std::string Process::Out() const {
    return ReadFile(folder_.File("stdout"));
}

std::string Process::Err() const {
    return ReadFile(folder_.File("stderr"));
}

ProcessResult RunProcess(const ProcessLaunch& launch, const std::string& input,
                         std::chrono::milliseconds limit) {
    Process process(launch);
    process.Write(input);
    // Without this a child that reads its input to the end would run into the limit. The limit
    // starts after the input is written.
    process.CloseInput();
    ProcessResult result;
    result.TimedOut = !process.Wait(limit);
    result.Status = process.Status();
    // The kill after a timeout is the test's own doing, so it is not reported as the signal that
    // ended the child.
    result.TermSignal = result.TimedOut ? 0 : process.TermSignal();
    result.Out = process.Out();
    result.Err = process.Err();
    return result;
}

} // namespace nimbora::test
