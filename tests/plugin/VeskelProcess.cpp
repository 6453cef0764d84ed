#include "tests/plugin/VeskelProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace nimbora::test {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

VeskelProcess::VeskelProcess(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& extraEnv) {
    std::string pattern = (std::filesystem::temp_directory_path() / "nimbora-run-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a folder for the output");
    }
    folder_ = pattern;
    const std::string outPath = folder_ + "/stdout";
    const std::string errPath = folder_ + "/stderr";

    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStore) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e != nullptr; ++e) {
        envStore.emplace_back(*e);
    }
    envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& e : envStore) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    int pipeEnds[2];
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
    // Nothing else of the test (its servers' sockets) goes to the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The child starts as from a shell: no signal blocked or ignored (the test's servers
    // ignore SIGPIPE, which a child would otherwise inherit).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int rc =
        posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[0]);
    input_ = pipeEnds[1];
    if (rc != 0) {
        ::close(input_);
        throw std::runtime_error("cannot start " + program);
    }
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

VeskelProcess::~VeskelProcess() {
    CloseInput();
    if (!ended_) {
        ::kill(pid_, SIGKILL);
        int ignored = 0;
        while (::waitpid(pid_, &ignored, 0) < 0 && errno == EINTR) {
        }
    }
    if (pidfd_ >= 0) {
        ::close(pidfd_);
    }
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
}

void VeskelProcess::Write(const std::string& text) {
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
}

void VeskelProcess::CloseInput() {
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
}

bool VeskelProcess::Wait(std::chrono::milliseconds limit) {
    if (ended_) {
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int wstatus = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid_, &wstatus, WNOHANG);
        if (done == pid_) {
            break;
        }
        if (done < 0 && errno != EINTR) {
            throw std::runtime_error("lost the process");
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {
            }
            ended_ = true;
            status_ = -1;
            return false;
        }
        if (pidfd_ >= 0) {
            pollfd ready{pidfd_, POLLIN, 0};
            ::poll(&ready, 1, static_cast<int>(left.count()));
        } else {
            ::usleep(10000); // kernels without pidfd: look again shortly
        }
    }
    ended_ = true;
    status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return true;
}

std::string VeskelProcess::Out() const {
    return ReadFile(folder_ + "/stdout");
}

std::string VeskelProcess::Err() const {
    return ReadFile(folder_ + "/stderr");
}

VeskelOutcome RunScript(const std::string& plugin, const std::string& configDir,
                        const std::string& script, std::chrono::milliseconds limit) {
    VeskelProcess process(
        VESKEL_PROGRAM, {"run", "--offscreen", "--config-dir", configDir, "--script", "-", plugin});
    process.Write(script);
    process.CloseInput();
    VeskelOutcome outcome;
    if (!process.Wait(limit)) {
        outcome.err = "killed after " + std::to_string(limit.count()) + " ms\n";
    }
    outcome.status = process.Status();
    outcome.out = process.Out();
    outcome.err += process.Err();
    return outcome;
}

} // namespace nimbora::test
