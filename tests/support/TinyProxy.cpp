/*
 * Runs tinyproxy as a child process for the object's lifetime. The constructor tries one port
 * after another: each attempt writes a fresh configuration, launches the program and polls until
 * it accepts a connection or ends. A port lost to another program leads to another attempt, while
 * a program that cannot be launched ends the constructor with an exception at once. Stop() serves
 * both the destructor and an attempt that runs out of time.
 */
#include "tests/support/TinyProxy.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace nimbora::test {
namespace {

// With up to 10 s of waiting per attempt, a proxy that runs but never accepts holds the
// constructor for about 50 s before it throws.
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
    // sin_port is still 0, so the kernel picks an unused port, and getsockname reads back which
    // one.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

// A completed TCP connect is enough; the connection is closed without sending a request.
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
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        const int port = FreePort();
        if (port > 0 && Start(port, upstreamPort, userName, password)) {
            port_ = port;
            return;
        }
    }
    throw std::runtime_error("tinyproxy does not start");
}

TinyProxy::~TinyProxy() {
    Stop();
}

bool TinyProxy::Start(int port, int upstreamPort, const std::string& userName,
                      const std::string& password) {
    const std::string config = folder_.File("tinyproxy.conf");
    const std::string log = folder_.File("tinyproxy.log");
    {
        // The inner block closes the stream, so the file is written out before tinyproxy reads it.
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
    try {
        // -d keeps tinyproxy in the foreground, so process_ stands for the proxy itself.
        process_ = std::make_unique<Process>(
            ProcessLaunch{"tinyproxy", {"-d", "-c", config}, {}, {}, true});
    } catch (const std::runtime_error&) {
        throw std::runtime_error("tinyproxy cannot be run; is it installed?");
    }
    const auto deadline = std::chrono::steady_clock::now() + kReadyTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Asked before the connect test, because another program on this port would accept
        // connections too.
        if (!process_->Running()) {
            process_.reset(); // ended: most likely the port was taken meanwhile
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

// Does nothing when no process is held, as after a failed attempt.
void TinyProxy::Stop() {
    if (!process_) {
        return;
    }
    process_->Signal(SIGTERM);
    process_->Wait(std::chrono::seconds(5)); // killed when it takes longer
    process_.reset();
}

} // namespace nimbora::test
