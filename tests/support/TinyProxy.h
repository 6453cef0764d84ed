#pragma once
// A real HTTP proxy with Basic authentication for tests: tinyproxy on an ephemeral port of
// 127.0.0.1, with a generated configuration, forwarding everything to one upstream proxy on
// loopback (normally a FeedServer), so that no host name is ever looked up.

#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

#include <memory>
#include <string>

namespace nimbora::test {

class TinyProxy {
public:
    // Starts the proxy and waits until it accepts connections; throws when it cannot start.
    TinyProxy(int upstreamPort, const std::string& userName, const std::string& password);
    ~TinyProxy(); // stops it
    TinyProxy(const TinyProxy&) = delete;
    TinyProxy& operator=(const TinyProxy&) = delete;

    int Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    bool Start(int port, int upstreamPort, const std::string& userName,
               const std::string& password);
    void Stop();

    TempFolder folder_{TempFolder::Temp::Leave}; // its configuration and log
    int port_ = -1;
    std::unique_ptr<Process> process_;
};

} // namespace nimbora::test
