#pragma once
// The address of a town's detail page. The pages come from the local feed service; when the
// windows load from a feed service on loopback at another port (the proxy setting names it),
// the pages come from that one too, so that a service started elsewhere (a demo, a second
// port) serves both. Pure functions; any thread.

#include <cstdint>
#include <string>

namespace nimbora {

// The template ("http://HOST:PORT/en/e%d.htm") with the town id for its "%d". A template on a
// loopback host takes the proxy's host and port when the proxy is a loopback HOST:PORT too;
// any other template or proxy leaves the address as the template gives it.
std::string DetailAddress(const std::string& pattern, std::int32_t townId,
                          const std::string& proxy);

} // namespace nimbora
