#pragma once
// The service's HTTP server on its listening socket, event-driven (libmicrohttpd, one epoll
// thread): an idle or half-open connection costs a descriptor and a small buffer, never a
// thread, and connections are kept alive. The event thread answers what needs no provider
// and no disk (FeedFront::AnswerFromMemory); anything else waits, suspended, for a worker of
// a small pool (FeedFront::Answer), so a slow provider never delays a cached answer.
// Requests are bounded (request line, head, number of headers, a connection that sends
// nothing for a while is closed); a plain-path request must name the service in Host.
// Serve runs on the main thread until SIGTERM, SIGINT or a time without requests.

#include "feeds/front/ClientNetworks.h"
#include "feeds/front/FeedFront.h"
#include "feeds/front/HostCheck.h"

#include <chrono>
#include <cstddef>
#include <optional>

namespace nimbora::feeds {

struct ServerOptions {
    std::chrono::seconds IdleExit{0}; // 0: never
    int Workers = 24;                 // answers that may wait on a provider, at once
    bool Verbose = false;             // one line per request on standard error
    // The names of the service besides loopback's (the listen address of a LAN service);
    // the port is the socket's.
    std::vector<std::string> HostNames;
    // Clients beyond loopback that are answered (a LAN service's --allow); others are
    // refused at once.
    std::optional<ClientNetworks> Clients;
    std::size_t MaxLine = 8 * 1024;          // request line: 414 beyond
    std::size_t MaxHead = 16 * 1024;         // request line and headers: 431 beyond
    std::size_t MaxHeaders = 64;             // 431 beyond
    std::chrono::seconds IdleConnection{10}; // a connection that sends nothing is closed
};

// Serves the socket until a stop; returns the exit status.
int Serve(int socket, FeedFront& front, const ServerOptions& options);

} // namespace nimbora::feeds
