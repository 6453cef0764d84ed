#include "net/ServiceOwner.h"

#include "net/FileDescriptor.h"

#include <arpa/inet.h>
#include <charconv>
#include <fstream>
#include <iterator>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace nimbora {
namespace {

// Debian's range of ordinary accounts (login.defs UID_MIN to UID_MAX).
constexpr std::uint32_t kFirstOrdinaryUid = 1000;
constexpr std::uint32_t kLastOrdinaryUid = 60000;

// Addresses as the kernel writes them: four bytes of IPv4 as one little-endian word, IPv6 as
// four such words.
bool ReachesLoopback(std::string_view hex) {
    if (hex.size() == 8) {
        return hex == "00000000" || hex.ends_with("7F"); // any, or 127.x.y.z
    }
    if (hex.size() == 32) {
        return hex == "00000000000000000000000000000000" || // ::
               hex == "00000000000000000000000001000000" || // ::1
               hex == "0000000000000000FFFF00000100007F" || // ::ffff:127.0.0.1
               (hex.starts_with("0000000000000000FFFF0000") && hex.ends_with("7F"));
    }
    return false;
}

std::optional<std::uint64_t> Number(std::string_view text, int base) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The kernel's state number of a listening TCP socket (include/net/tcp_states.h).
constexpr unsigned kTcpListen = 10;

// A listener's address in the kernel's binary form (network order) that a connection to a
// loopback address reaches: any address, 127.x.y.z, ::1, or a mapped 127.x.y.z.
bool ReachesLoopback(int family, const std::uint32_t (&address)[4]) {
    if (family == AF_INET) {
        return address[0] == 0 || (ntohl(address[0]) >> 24) == 127;
    }
    const bool mapped = address[0] == 0 && address[1] == 0 && address[2] == htonl(0xFFFF);
    return (address[0] == 0 && address[1] == 0 && address[2] == 0 &&
            (address[3] == 0 || address[3] == htonl(1))) ||
           (mapped && (ntohl(address[3]) >> 24) == 127);
}

// The message after header in a buffer of messages (what NLMSG_NEXT does): messages start
// at aligned offsets, so the cast keeps the alignment that the compiler cannot see.
nlmsghdr* NextMessage(nlmsghdr* header, ssize_t& length) {
    const auto step = static_cast<ssize_t>(NLMSG_ALIGN(header->nlmsg_len));
    length -= step;
    return static_cast<nlmsghdr*>(static_cast<void*>(reinterpret_cast<char*>(header) + step));
}

// Asks the kernel's socket diagnostics (what ss reads) for the listening sockets of one
// family and adds the owners of those on `port` that reach loopback; false when the kernel
// does not answer.
bool AddKernelListenerOwners(int socketFd, int family, int port,
                             std::vector<std::uint32_t>& owners) {
    struct {
        nlmsghdr Header;
        inet_diag_req_v2 Request;
    } message{};
    message.Header.nlmsg_len = sizeof message;
    message.Header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.Header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.Request.sdiag_family = static_cast<std::uint8_t>(family);
    message.Request.sdiag_protocol = IPPROTO_TCP;
    message.Request.idiag_states = 1u << kTcpListen; // the kernel then skips all connections
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(socketFd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof kernel) != static_cast<ssize_t>(sizeof message)) {
        return false;
    }
    alignas(nlmsghdr) char buffer[16384];
    for (;;) {
        ssize_t length = ::recv(socketFd, buffer, sizeof buffer, 0);
        if (length <= 0) {
            return false;
        }
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, length);
             header = NextMessage(header, length)) {
            if (header->nlmsg_type == NLMSG_DONE) {
                return true;
            }
            if (header->nlmsg_type == NLMSG_ERROR) {
                return false;
            }
            if (header->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
                header->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
                continue;
            }
            const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
            if (ntohs(socket->id.idiag_sport) == port &&
                ReachesLoopback(family, socket->id.idiag_src)) {
                owners.push_back(socket->idiag_uid);
            }
        }
    }
}

std::string ReadAll(const char* path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

} // namespace

std::vector<std::uint32_t> LoopbackListenerOwners(std::string_view procNetTcp, int port) {
    std::vector<std::uint32_t> owners;
    std::istringstream lines{std::string(procNetTcp)};
    std::string line;
    std::getline(lines, line); // the column names
    while (std::getline(lines, line)) {
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid ...
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >>
              uid) ||
            state != "0A") { // LISTEN
            continue;
        }
        const std::size_t colon = local.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const auto localPort = Number(std::string_view(local).substr(colon + 1), 16);
        const auto owner = Number(uid, 10);
        if (localPort && owner && *localPort == static_cast<std::uint64_t>(port) &&
            *owner <= 0xFFFFFFFFu && ReachesLoopback(std::string_view(local).substr(0, colon))) {
            owners.push_back(static_cast<std::uint32_t>(*owner));
        }
    }
    return owners;
}

bool TrustedOwner(std::uint32_t owner, std::uint32_t self) {
    return owner == self || owner < kFirstOrdinaryUid || owner > kLastOrdinaryUid;
}

std::optional<int> LoopbackProxyPort(std::string_view address) {
    if (const std::size_t scheme = address.find("://"); scheme != std::string_view::npos) {
        address.remove_prefix(scheme + 3);
    }
    while (!address.empty() && address.back() == '/') {
        address.remove_suffix(1);
    }
    std::string_view host = address;
    std::string_view port;
    if (address.starts_with('[')) {
        const std::size_t close = address.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = address.substr(1, close - 1);
        if (address.size() > close + 1) {
            if (address[close + 1] != ':') {
                return std::nullopt;
            }
            port = address.substr(close + 2);
        }
    } else if (const std::size_t colon = address.rfind(':'); colon != std::string_view::npos) {
        host = address.substr(0, colon);
        port = address.substr(colon + 1);
    }
    const bool loopback =
        host == "localhost" || host == "::1" || (host.starts_with("127.") && host.size() <= 15);
    if (!loopback) {
        return std::nullopt;
    }
    if (port.empty()) {
        return 1080;
    }
    const auto number = Number(port, 10);
    if (!number || *number == 0 || *number > 65535) {
        return std::nullopt;
    }
    return static_cast<int>(*number);
}

// /proc/net/tcp gives the same, but reading it walks every connection of the machine: on a
// busy one, many milliseconds of each refresh.
std::optional<std::vector<std::uint32_t>> LoopbackListenerOwners(int port) {
    const FileDescriptor diagnostics(
        ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (diagnostics.Get() < 0) {
        return std::nullopt;
    }
    // The kernel answers at once; should it ever not, /proc is read after a second.
    const timeval patience{1, 0};
    if (::setsockopt(diagnostics.Get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience) != 0) {
        return std::nullopt;
    }
    std::vector<std::uint32_t> owners;
    for (const int family : {AF_INET, AF_INET6}) {
        if (!AddKernelListenerOwners(diagnostics.Get(), family, port, owners)) {
            return std::nullopt;
        }
    }
    return owners;
}

namespace {

std::string ReasonFromOwners(std::string_view proxyAddress,
                             const std::vector<std::uint32_t>& owners, std::uint32_t self) {
    for (const std::uint32_t owner : owners) {
        if (!TrustedOwner(owner, self)) {
            return "the feed service at " + std::string(proxyAddress) +
                   " belongs to another user (uid " + std::to_string(owner) +
                   "), who could send any weather; not used";
        }
    }
    return {};
}

} // namespace

std::string ForeignServiceReason(std::string_view proxyAddress,
                                 const std::vector<std::string>& procNetTcp, std::uint32_t self) {
    const std::optional<int> port = LoopbackProxyPort(proxyAddress);
    if (!port) {
        return {};
    }
    std::vector<std::uint32_t> owners;
    for (const std::string& text : procNetTcp) {
        const std::vector<std::uint32_t> more = LoopbackListenerOwners(text, *port);
        owners.insert(owners.end(), more.begin(), more.end());
    }
    return ReasonFromOwners(proxyAddress, owners, self);
}

std::string ForeignServiceReason(std::string_view proxyAddress) {
    const std::optional<int> port = LoopbackProxyPort(proxyAddress);
    if (!port) {
        return {};
    }
    const auto self = static_cast<std::uint32_t>(geteuid());
    if (const std::optional<std::vector<std::uint32_t>> owners = LoopbackListenerOwners(*port)) {
        return ReasonFromOwners(proxyAddress, *owners, self);
    }
    return ForeignServiceReason(proxyAddress, {ReadAll("/proc/net/tcp"), ReadAll("/proc/net/tcp6")},
                                self);
}

} // namespace nimbora
