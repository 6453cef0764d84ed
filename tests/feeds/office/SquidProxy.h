#pragma once
// A real Squid (the Debian package's /usr/sbin/squid) for tests, as an office runs it in
// front of the feed service: a forward proxy on a free port of 127.0.0.1 with a memory
// cache, every request sent on to the service as its parent, never to the named host. Its
// configuration, logs and pid file lie in a private folder; nothing of the system's Squid
// is used or touched. Threads: one test thread starts and ends it.

#include "tests/support/Process.h"
#include "tests/support/TempFolder.h"

#include <memory>
#include <string>

namespace nimbora::test {

class SquidProxy {
public:
    // Starts Squid with the service on 127.0.0.1:servicePort as its parent; Started() tells
    // whether it listens.
    explicit SquidProxy(int servicePort);
    ~SquidProxy();
    SquidProxy(const SquidProxy&) = delete;
    SquidProxy& operator=(const SquidProxy&) = delete;

    bool Started() const { return port_ > 0; }
    int Port() const { return port_; }
    // Its cache log so far, for a failure's message.
    std::string Log() const;

private:
    TempFolder folder_{TempFolder::Temp::Leave};
    std::unique_ptr<Process> process_;
    int port_ = -1;
};

} // namespace nimbora::test
