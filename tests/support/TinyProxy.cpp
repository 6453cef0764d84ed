#include "tests/support/TinyProxy.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace nimbora::test {
namespace {

constexpr int kStartAttempts = 5;
constexpr auto kReadyTimeout = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(5);

// A port that was free a moment ago; the proxy binds it itself, and a lost race shows as the
// proxy ending at once, which Start detects.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

} // namespace

TinyProxy::TinyProxy(int upstreamPort, const std::string& userName, const std::string& password) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "nimbora-proxy-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("tinyproxy: cannot create its folder");
    }
    folder_ = pattern;
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        const int port = FreePort();
        if (port > 0 && Start(port, upstreamPort, userName, password)) {
            port_ = port;
            return;
        }
    }
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
    throw std::runtime_error("tinyproxy does not start (see its log under " + folder_ + ")");
}

TinyProxy::~TinyProxy() {
    Stop();
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
}

bool TinyProxy::Start(int port, int upstreamPort, const std::string& userName,
                      const std::string& password) {
    const std::string config = folder_ + "/tinyproxy.conf";
    const std::string log = folder_ + "/tinyproxy.log";
    {
        std::ofstream out(config, std::ios::trunc);
        out << "Port " << port << "\n"
            << "Listen 127.0.0.1\n"
            << "Timeout 30\n"
            << "MaxClients 64\n"
            << "Allow 127.0.0.1\n"
            << "DisableViaHeader Yes\n"
            << "LogFile \"" << log << "\"\n"
            << "LogLevel Error\n"
            << "BasicAuth " << userName << " " << password << "\n"
            << "Upstream http 127.0.0.1:" << upstreamPort << "\n";
        if (!out) {
            return false;
        }
    }
    const char* argv[] = {"tinyproxy", "-d", "-c", config.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int spawned =
        posix_spawnp(&pid, "tinyproxy", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("tinyproxy cannot be run; is it installed?");
    }
    pid_ = pid;
    const auto deadline = std::chrono::steady_clock::now() + kReadyTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1; // ended: most likely the port was taken meanwhile
            return false;
        }
        if (Accepts(port)) {
            return true;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    Stop();
    return false;
}

void TinyProxy::Stop() {
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    pid_ = -1;
}

} // namespace nimbora::test
