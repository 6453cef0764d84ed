#pragma once
// The service's listening socket: one of its own on an address (127.0.0.1 by default), or
// the one systemd passes (LISTEN_FDS, LISTEN_PID; fd 3). Called by the main thread at the
// start.

#include "base/result/Result.h"

#include <optional>
#include <string>

namespace nimbora::feeds {

// A listening TCP socket on the numeric address (IPv4, or IPv6 with or without brackets) and
// port (0: a free port), or a failure with the reason.
base::Result<int> ListenOn(const std::string& address, int port);

// The socket that systemd passed: nothing when none was passed, a failure with the reason
// when the passed one cannot serve (not one listening stream socket, or not on loopback
// unless loopbackOnly is false). The variables are removed, so that children do not take it
// for theirs.
base::Result<std::optional<int>> InheritedSocket(bool loopbackOnly = true);

// The port a listening socket is bound to, or -1.
int PortOfSocket(int socket);

} // namespace nimbora::feeds
