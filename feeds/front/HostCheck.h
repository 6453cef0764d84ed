#pragma once
// Which requests name this service: a page of any web site can make a browser ask a
// loopback port under a name of its own (DNS rebinding), so a plain-path request must name
// the service by one of its own host names and its port in Host. A request in proxy form (an
// absolute address, which browsers never send to a server) is the plug-in's and is answered
// for feed paths whatever host it names. Pure functions: any thread.

#include "feeds/front/HttpMessage.h"

#include <string>
#include <vector>

namespace nimbora::feeds {

struct HostPolicy {
    int Port = 0;
    // The names that are this service, in lower case; the listen address joins them when the
    // service serves a network.
    std::vector<std::string> Names = {"127.0.0.1", "localhost", "[::1]"};
};

// 0 when the request may be answered; 400 for a missing, repeated or malformed Host (or
// authority of an absolute address); 421 for a host or port that is not this service.
int CheckHost(const HttpRequest& request, const HostPolicy& policy);

} // namespace nimbora::feeds
