#pragma once
// The feed service program (nimbora-feeds) for tests: started with arguments, its port read
// from its first line, asked over loopback, ended with SIGTERM when the test is done.
// Threads: one test thread starts and ends it; Get may be called from several at once.

#include "tests/support/Process.h"

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace nimbora::test {

struct HttpAnswer {
    int Status = 0;   // 0 when no answer came
    std::string Head; // the status line and headers
    std::string Body;
    std::string Header(const std::string& name) const; // case-insensitive, first one
};

// One request on a new connection: "GET TARGET HTTP/1.1" with the extra header lines
// ("Accept-Language: ru"), read until the service closes. Host names the feed host for an
// absolute TARGET (as the plug-in asks its proxy), else 127.0.0.1:PORT.
HttpAnswer HttpGet(int port, const std::string& target,
                   const std::vector<std::string>& headers = {});

class FeedsService {
public:
    // Starts program with the arguments ("serve", "--listen", "127.0.0.1:0", ...); Started()
    // tells whether it printed its port.
    FeedsService(const std::string& program, std::vector<std::string> arguments);
    ~FeedsService(); // SIGTERM, then waits
    FeedsService(const FeedsService&) = delete;
    FeedsService& operator=(const FeedsService&) = delete;

    bool Started() const { return port_ > 0; }
    int Port() const { return port_; }
    pid_t Pid() const { return process_ ? process_->Pid() : -1; }
    HttpAnswer Get(const std::string& target, const std::vector<std::string>& headers = {}) const {
        return HttpGet(port_, target, headers);
    }

    // Sends SIGTERM and returns the exit status (128 + signal when killed), or -1 when it
    // did not end within the timeout (it is then killed).
    int Stop(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The exit status once it ended by itself within the timeout, or -1.
    int WaitForEnd(std::chrono::milliseconds timeout);
    // What it wrote to standard error so far.
    std::string Errors() const;

private:
    int Status() const; // once ended: the exit status, or 128 + the signal

    std::unique_ptr<Process> process_;
    int port_ = -1;
};

} // namespace nimbora::test
