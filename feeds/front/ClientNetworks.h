#pragma once
// The networks whose clients a service that listens beyond loopback answers, from
// "--allow 192.168.1.0/24,fd00:1::/64": a LAN or a part of it, never the whole internet.
// Loopback is always allowed. Pure values: any thread once read.

#include "base/result/Result.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <vector>

namespace nimbora::feeds {

// IPv4 networks need at least /8, IPv6 ones /32: wider ones are no LAN.
inline constexpr int kWidestIpv4Prefix = 8;
inline constexpr int kWidestIpv6Prefix = 32;

struct ClientNetwork {
    int Family = 0;                        // AF_INET or AF_INET6
    std::array<unsigned char, 16> Bytes{}; // the address, 4 or 16 bytes used
    int Prefix = 0;
};

struct ClientNetworks {
    std::vector<ClientNetwork> Networks;

    // Whether a client at the address (IPv4, IPv6, IPv4-mapped IPv6) may be answered.
    bool Allows(const sockaddr* address) const;
};

// The comma-separated list in CIDR form, or a failure with the reason.
base::Result<ClientNetworks> ParseClientNetworks(std::string_view text);

} // namespace nimbora::feeds
