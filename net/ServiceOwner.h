#pragma once
// Whose feed service answers on a loopback address: on Linux, the kernel's socket
// diagnostics (netlink, as ss asks them) name the user that owns each listening socket, and so
// do /proc/net/tcp and tcp6, which are read where the diagnostics do not answer. Any local account
// can listen on a free loopback port first and serve forged weather, so a download through a
// loopback proxy goes ahead only when its listener belongs to this user, to root or a system user
// (below 1000), or to one of systemd's dynamic service users or nobody (above 60000); an ordinary
// other user's listener is refused. Where no listener is found the download goes ahead and fails or
// not on its own.
//
// Threads: any; the functions read only what they are given, or ask the kernel.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbora {

// The owners (uids) of the listening TCP sockets in one /proc/net/tcp or tcp6 text whose
// address a connection to the loopback port reaches: the loopback address or any address.
std::vector<std::uint32_t> LoopbackListenerOwners(std::string_view procNetTcp, int port);

// The same from the kernel's socket diagnostics, IPv4 listeners first; nothing when they
// cannot be asked.
std::optional<std::vector<std::uint32_t>> LoopbackListenerOwners(int port);

// Whether a listener of owner may serve a process of user self.
bool TrustedOwner(std::uint32_t owner, std::uint32_t self);

// The host and port of a proxy setting ("127.0.0.1:47211", "[::1]:47211", "localhost:1"),
// when the host is a loopback address; without a port, libcurl's 1080.
std::optional<int> LoopbackProxyPort(std::string_view proxyAddress);

// Why the feed service at the proxy address must not be used (empty when it may), from the
// given /proc texts.
std::string ForeignServiceReason(std::string_view proxyAddress,
                                 const std::vector<std::string>& procNetTcp, std::uint32_t self);

// The same for this process: from the kernel's socket diagnostics, else from /proc/net/tcp
// and /proc/net/tcp6.
std::string ForeignServiceReason(std::string_view proxyAddress);

} // namespace nimbora
