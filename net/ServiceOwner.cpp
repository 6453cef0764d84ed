#include "net/ServiceOwner.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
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

std::string ForeignServiceReason(std::string_view proxyAddress,
                                 const std::vector<std::string>& procNetTcp, std::uint32_t self) {
    const std::optional<int> port = LoopbackProxyPort(proxyAddress);
    if (!port) {
        return {};
    }
    for (const std::string& text : procNetTcp) {
        for (const std::uint32_t owner : LoopbackListenerOwners(text, *port)) {
            if (!TrustedOwner(owner, self)) {
                return "the feed service at " + std::string(proxyAddress) +
                       " belongs to another user (uid " + std::to_string(owner) +
                       "), who could send any weather; not used";
            }
        }
    }
    return {};
}

std::string ForeignServiceReason(std::string_view proxyAddress) {
    if (!LoopbackProxyPort(proxyAddress)) {
        return {};
    }
    return ForeignServiceReason(proxyAddress, {ReadAll("/proc/net/tcp"), ReadAll("/proc/net/tcp6")},
                                static_cast<std::uint32_t>(geteuid()));
}

} // namespace nimbora
