#pragma once
// The address of a town's detail page. The pages come from the local feed service at the
// build's address; NIMBORA_FEEDS_ADDRESS, the variable by which the command line names a
// feed service elsewhere on this machine, moves them to that service (the demo's, on a port
// of its own).
//
// Threads: DetailAddress is a pure function; FeedServiceOverride reads the environment and
// belongs to the user-interface thread, as every reader of the environment in the plug-in.

#include <cstdint>
#include <string>

namespace nimbora {

// NIMBORA_FEEDS_ADDRESS when it names a loopback HOST:PORT (127.0.0.0/8 written out, or
// localhost), else empty: the pages never go to another machine by way of the environment.
std::string FeedServiceOverride();

// The template ("http://HOST:PORT/en/e%d.htm") with the town id for its "%d". A template on
// a loopback host takes the host and port of `service` when that is not empty; any other
// template stays as it is.
std::string DetailAddress(const std::string& pattern, std::int32_t townId,
                          const std::string& service);

} // namespace nimbora
