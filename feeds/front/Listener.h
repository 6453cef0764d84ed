#pragma once
// The service's listening socket and its loop: a socket of its own on 127.0.0.1, or the one
// systemd passes (LISTEN_FDS, LISTEN_PID; fd 3). GIO accepts on the main thread; each
// connection is answered on one of a fixed set of worker threads with one bounded exchange,
// and when 64 wait for a worker the next ones are refused with 503. The loop ends on SIGTERM or
// SIGINT, or after a time without requests. Run it from the main thread only.

#include "feeds/front/FeedFront.h"

#include <chrono>
#include <iosfwd>
#include <string>

namespace nimbora::feeds {

struct ListenerOptions {
    std::chrono::seconds IdleExit{0}; // 0: never
    int Threads = 16;                 // connections answered at once
    bool Verbose = false;             // one line per request on standard error
};

// A listening TCP socket on 127.0.0.1:port (0: a free port), or -1 with the reason.
int ListenOnLoopback(int port, std::string& error);

// The socket that systemd passed: -1 when none was passed, -2 with the reason when the
// passed one cannot serve (not one listening stream socket, or not on loopback). The
// variables are removed, so that children do not take it for theirs.
int InheritedSocket(std::string& error);

// The port a listening socket is bound to, or -1.
int PortOfSocket(int socket);

// Serves the socket until a stop; returns the exit status.
int Serve(int socket, FeedFront& front, const ListenerOptions& options);

} // namespace nimbora::feeds
