#pragma once
// One HTTP GET, bounded in time and size, so that a server that never ends, drips or sends
// gigabytes costs a known amount: the plug-in's download and the feed service's provider calls
// both go through it. Only http and https are spoken, also after a redirect; redirects are
// followed only when the caller allows some. Without a proxy given, the usual variables are
// read (http_proxy, https_proxy, no_proxy). Plain http to an address by number without
// credentials goes through a small client without TLS (PlainGet.h); everything else through
// libcurl (CurlGet.h), which is loaded only then.
//
// Threads: any thread may call BoundedGet, several at once; calls share nothing but what
// their callers give them (a stop, say).

#include "base/result/Result.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbora::base {

struct GetLimits {
    // The whole transfer, connection and redirects included: a server that drips a byte now
    // and then passes the speed limit but not this one.
    std::chrono::milliseconds Total{60000};
    std::chrono::milliseconds Connect{60000};
    // A transfer slower than LowSpeedBytes per second for LowSpeedSeconds fails; 0 for none.
    long LowSpeedBytes = 0;
    long LowSpeedSeconds = 0;
    // A larger declared or delivered body fails the transfer as soon as it passes the bound.
    std::int64_t MaxBody = 4 * 1024 * 1024;
    // 0: a redirect is an answer like any other.
    long MaxRedirects = 0;
};

struct GetProxy {
    std::string Address;            // "host:port"
    std::string Bypass;             // libcurl's comma-separated hosts that go direct
    std::string UserName, Password; // both empty: no login, even when challenged
};

struct GetRequest {
    std::string Url;
    std::vector<std::string> Headers; // whole lines without CR LF, sent as they are
    std::string UserAgent;            // empty: no User-Agent but one given in Headers
    bool Decode = false;              // ask for and decode any encoding libcurl knows
    bool PathAsIs = false;            // the path goes out exactly as written ("/../")
    bool Http11 = false;              // no newer protocol
    std::optional<GetProxy> Proxy;    // none: the environment's
    std::string UserName, Password;   // the server's login, empty for none
};

// A stop that a caller may give a transfer, to end it from another thread at once.
struct GetStop {
    std::function<bool()> Stopped; // polled before and during the transfer
    // Registers wake, which the stopping thread calls, for as long as the returned object
    // lives.
    std::function<std::shared_ptr<void>(std::function<void()> wake)> Watch;
};

// What came of the final answer: all of it after a whole transfer.
struct GetAnswer {
    long Status = 0;                // the final answer's status, 0 when none came
    std::int64_t DeclaredSize = -1; // its Content-Length, -1 when it gave none
    // The final answer's header lines, names in lower case, values trimmed; at most 100.
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body;
};

enum class GetFailure { TimedOut, TooLarge, Stopped, Failed };

// The kind of a transfer that did not end whole, with what had come of the answer by then
// (the bytes that came, none past MaxBody): a body that broke off may still be of use.
struct GetFault {
    GetFailure Why = GetFailure::Failed;
    GetAnswer Partial;
};

// A whole answer of any status, or the fault with a short reason as its message.
using GetResult = Result<GetAnswer, GetFault>;

// The value of the first header of that name (lower case), or nothing.
std::optional<std::string> HeaderOf(const GetAnswer& answer, std::string_view name);

GetResult BoundedGet(const GetRequest& request, const GetLimits& limits,
                     const GetStop* stop = nullptr);

} // namespace nimbora::base
