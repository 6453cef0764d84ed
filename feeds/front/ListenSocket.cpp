/*
 * Opens a listening socket from a numeric address, or takes over the one systemd passed, and tells
 * which port a socket has. Both ways end in a plain descriptor that the caller owns, or in a
 * failure with its reason. The systemd path reads the environment and then checks the descriptor
 * itself before handing it on.
 */
#include "feeds/front/ListenSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nimbora::feeds {
namespace {

constexpr int kBacklog = 1024; // a crowd of connects waits in the kernel, not refused

bool IsLoopback(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (address.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address);
        return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
    return false;
}

} // namespace

base::Result<int> ListenOn(const std::string& address, int port) {
    std::string host = address;
    // Brackets are taken off only as a pair: "[::1]" becomes "::1", which inet_pton can read.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    sockaddr_storage storage{};
    socklen_t length = 0;
    auto* in = reinterpret_cast<sockaddr_in*>(&storage);
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
    // Both pointers view the same zeroed storage; the family that parses decides the layout and
    // the length passed to bind.
    if (inet_pton(AF_INET, host.c_str(), &in->sin_addr) == 1) {
        in->sin_family = AF_INET;
        in->sin_port = htons(static_cast<std::uint16_t>(port));
        length = sizeof *in;
    } else if (inet_pton(AF_INET6, host.c_str(), &in6->sin6_addr) == 1) {
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(static_cast<std::uint16_t>(port));
        length = sizeof *in6;
    } else {
        return base::Fail("not a numeric address: " + address);
    }
    const int fd = socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return base::Fail(std::strerror(errno));
    }
    // Reuse of an address in TIME_WAIT, but never a port shared with a running listener.
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (storage.ss_family == AF_INET6) {
        // Without this, a listener on "::" could take IPv4 connections as well, depending on the
        // system's setting.
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || listen(fd, kBacklog) != 0) {
        // Kept before close, which may overwrite errno.
        const int failure = errno;
        close(fd);
        return base::Fail(std::strerror(failure));
    }
    return fd;
}

base::Result<std::optional<int>> InheritedSocket(bool loopbackOnly) {
    const char* pid = std::getenv("LISTEN_PID");
    const char* fds = std::getenv("LISTEN_FDS");
    // The variables count only when LISTEN_PID is this very process; those meant for another
    // process are ignored and left as they are.
    if (pid == nullptr || fds == nullptr || std::atol(pid) != static_cast<long>(getpid())) {
        return std::optional<int>();
    }
    const int count = std::atoi(fds);
    unsetenv("LISTEN_PID");
    unsetenv("LISTEN_FDS");
    unsetenv("LISTEN_FDNAMES");
    if (count != 1) {
        return base::Fail("systemd passed " + std::to_string(count) + " sockets; one is served");
    }
    constexpr int fd = 3; // SD_LISTEN_FDS_START
    int type = 0;
    int listening = 0;
    socklen_t length = sizeof type;
    sockaddr_storage address{};
    socklen_t addressLength = sizeof address;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM ||
        getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &(length = sizeof listening)) != 0 ||
        !listening) {
        return base::Fail("the socket systemd passed is not a listening stream socket");
    }
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressLength) != 0 ||
        (loopbackOnly && !IsLoopback(address))) {
        return base::Fail("the socket systemd passed is not on loopback");
    }
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    return std::optional<int>(fd);
}

int PortOfSocket(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return -1;
    }
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    }
    return -1;
}

} // namespace nimbora::feeds
