/*
 * Turns the --allow list into networks and decides whether a client's address lies in one of them.
 * ParseClientNetworks fails the whole list at its first bad item, so what it returns holds only
 * entries with a known family and a prefix within that family's length; InNetwork relies on this
 * when it indexes the address bytes. Allows reduces a socket address to 4 or 16 raw bytes, lets
 * loopback through, then tries the networks of the same family.
 */
#include "feeds/front/ClientNetworks.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstring>
#include <netinet/in.h>

namespace nimbora::feeds {
namespace {

bool InNetwork(const ClientNetwork& network, const unsigned char* bytes) {
    const int whole = network.Prefix / 8;
    if (std::memcmp(network.Bytes.data(), bytes, static_cast<std::size_t>(whole)) != 0) {
        return false;
    }
    const int rest = network.Prefix % 8;
    // For a /32 or /128 the next index would lie past the end of the client's address.
    if (rest == 0) {
        return true;
    }
    const unsigned char mask = static_cast<unsigned char>(0xff << (8 - rest));
    return (network.Bytes[static_cast<std::size_t>(whole)] & mask) == (bytes[whole] & mask);
}

} // namespace

// The address must not be null and must point to the full structure that its family names.
bool ClientNetworks::Allows(const sockaddr* address) const {
    unsigned char v4[4];
    const unsigned char* v6 = nullptr;
    bool isV4 = false;
    if (address->sa_family == AF_INET) {
        std::memcpy(v4, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, 4);
        isV4 = true;
    } else if (address->sa_family == AF_INET6) {
        const in6_addr& in6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&in6)) {
            return true;
        }
        // A dual-stack socket reports IPv4 clients in this form; unwrapping them lets the IPv4
        // entries and the 127 check below apply.
        if (IN6_IS_ADDR_V4MAPPED(&in6)) {
            std::memcpy(v4, in6.s6_addr + 12, 4);
            isV4 = true;
        } else {
            v6 = in6.s6_addr;
        }
    } else {
        return false;
    }
    if (isV4 && v4[0] == 127) {
        return true;
    }
    for (const ClientNetwork& network : Networks) {
        if (isV4 && network.Family == AF_INET && InNetwork(network, v4)) {
            return true;
        }
        if (v6 != nullptr && network.Family == AF_INET6 && InNetwork(network, v6)) {
            return true;
        }
    }
    return false;
}

base::Result<ClientNetworks> ParseClientNetworks(std::string_view text) {
    ClientNetworks result;
    if (text.empty()) {
        return base::Fail("--allow wants networks such as 192.168.1.0/24");
    }
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::string item(text.substr(0, comma));
        const std::size_t slash = item.find('/');
        ClientNetwork network;
        int prefix = -1;
        const std::string address = item.substr(0, slash);
        // An item without a slash leaves this empty and is refused below; no prefix is assumed for
        // a lone address.
        const std::string bits = slash == std::string::npos ? "" : item.substr(slash + 1);
        const auto [end, error] = std::from_chars(bits.data(), bits.data() + bits.size(), prefix);
        // The number must fill the whole text, so "24x" fails.
        const bool numeric =
            !bits.empty() && error == std::errc() && end == bits.data() + bits.size();
        if (inet_pton(AF_INET, address.c_str(), network.Bytes.data()) == 1) {
            network.Family = AF_INET;
        } else if (inet_pton(AF_INET6, address.c_str(), network.Bytes.data()) == 1) {
            network.Family = AF_INET6;
        }
        const int longest = network.Family == AF_INET ? 32 : 128;
        if (network.Family == 0 || !numeric || prefix < 0 || prefix > longest) {
            return base::Fail("--allow: \"" + item + "\" is no network such as 192.168.1.0/24");
        }
        const int widest = network.Family == AF_INET ? kWidestIpv4Prefix : kWidestIpv6Prefix;
        if (prefix < widest) {
            return base::Fail("--allow: " + item + " is wider than a local network (at least /" +
                              std::to_string(widest) + ")");
        }
        network.Prefix = prefix;
        result.Networks.push_back(network);
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return result;
}

} // namespace nimbora::feeds
