/*
 * Speaks HTTP/1.1 over plain TCP for requests that need neither TLS, a login nor a resolver.
 * RouteOf parses the addresses and yields nothing for a request that belongs to libcurl. PlainGet
 * runs one Exchange per hop, each with its own event loop and connection, under one deadline
 * shared by the hops. A redirect is resolved and checked by RouteOf again; if refused, it goes
 * back to BoundedGet as a hand-over. PlainGetTakes must have accepted the first request, since
 * PlainGet reads its route unchecked.
 */
#include "base/http/PlainGet.h"

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace nimbora::base {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using Tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Outcome = HopAnswer::Outcome;
using namespace std::chrono_literals;

// libcurl's port for a proxy address without one.
constexpr unsigned kProxyPort = 1080;
constexpr unsigned kHttpPort = 80;
// As the libcurl path keeps them: at most 100 header lines, values cut at 1 kB.
constexpr std::size_t kMaxHeaders = 100;
constexpr std::size_t kMaxHeaderValue = 1024;
// A whole answer head larger than this is refused.
constexpr std::uint32_t kMaxHeadBytes = 256 * 1024;
constexpr std::size_t kMaxRedirectHops = 1000;

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// For host:8080?q=1 after the scheme, Host is host, HostPart is host:8080, Port is 8080 and Path
// is /?q=1. Host serves to connect, HostPart is what the request sends.
struct HttpAddress {
    std::string Host;     // without the brackets of an IPv6 address
    std::string HostPart; // as the Host line has it: brackets, and the port unless the default
    unsigned Port = kHttpPort;
    std::string Path; // from the first '/' or '?', "/" when there is none
};

// "http://host[:port][/path][?query]"; anything else (a login, a fragment, spaces, bytes
// outside ASCII) is left to libcurl.
std::optional<HttpAddress> ParseHttp(std::string_view url, unsigned defaultPort = kHttpPort) {
    constexpr std::string_view kScheme = "http://";
    if (url.size() <= kScheme.size() || !SameText(url.substr(0, kScheme.size()), kScheme)) {
        return std::nullopt;
    }
    // The URL goes into the request line unescaped, so a space or a line break in it would end the
    // target early or start a header line of its own.
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte >= 0x7F || c == '#' || c == '\\') {
            return std::nullopt;
        }
    }
    const std::string_view rest = url.substr(kScheme.size());
    const std::size_t end = rest.find_first_of("/?");
    const std::string_view authority = rest.substr(0, end);
    if (authority.empty() || authority.find('@') != std::string_view::npos) {
        return std::nullopt;
    }
    HttpAddress address;
    std::string_view host = authority;
    std::string_view port;
    bool hasPort = false;
    // A bracketed host is cut at its closing bracket, since the colons inside belong to the
    // number; only a port may follow it.
    if (authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':') {
            return std::nullopt;
        }
        hasPort = !after.empty();
        port = hasPort ? after.substr(1) : after;
    } else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        hasPort = true;
    }
    // At most five digits, so atoi cannot overflow; 0 and 65536 to 99999 still pass here and are
    // refused below.
    if (host.empty() || (hasPort && (port.empty() || port.size() > 5 ||
                                     !std::all_of(port.begin(), port.end(),
                                                  [](char c) { return c >= '0' && c <= '9'; })))) {
        return std::nullopt;
    }
    address.Port =
        hasPort ? static_cast<unsigned>(std::atoi(std::string(port).c_str())) : defaultPort;
    if (address.Port == 0 || address.Port > 65535) {
        return std::nullopt;
    }
    address.Host = host;
    const bool bracketed = authority.front() == '[';
    address.HostPart = (bracketed ? "[" + address.Host + "]" : address.Host) +
                       (address.Port != kHttpPort ? ":" + std::to_string(address.Port) : "");
    address.Path = end == std::string_view::npos ? "/" : std::string(rest.substr(end));
    if (address.Path.front() == '?') {
        address.Path.insert(0, "/");
    }
    return address;
}

// Where a transfer connects: the proxy's address or the server's.
struct Route {
    HttpAddress Server;
    std::optional<HttpAddress> Proxy;
};

// "host:port" or "http://host:port" of a proxy, as libcurl reads it (port 1080 when none).
std::optional<HttpAddress> ParseProxy(const std::string& address) {
    // A bare host gets the scheme put before it and port 1080, while a written port wins. A proxy
    // with another scheme fails in ParseHttp, and one with a path fails below, so both go to
    // libcurl.
    const bool withScheme = address.find("://") != std::string::npos;
    std::optional<HttpAddress> proxy =
        ParseHttp(withScheme ? address : "http://" + address, kProxyPort);
    if (!proxy || proxy->Path != "/") {
        return std::nullopt;
    }
    return proxy;
}

bool SetInEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Only numbers and localhost: a name would need a resolver, which cannot be stopped or
// bounded in time here; libcurl's can.
bool ConnectsWithoutResolver(const std::string& host) {
    boost::system::error_code error;
    asio::ip::make_address(host, error);
    return !error || SameText(host, "localhost");
}

// A route means that this client can carry out the request in full. A new GetRequest field that it
// does not honour must be refused here, or it would be silently ignored. Http11 needs no test, as
// HeadOf writes HTTP/1.1 anyway.
std::optional<Route> RouteOf(const GetRequest& request) {
    std::optional<HttpAddress> server = ParseHttp(request.Url);
    if (!server || !request.UserName.empty() || !request.Password.empty() || request.Decode) {
        return std::nullopt;
    }
    // libcurl resolves "/./" and "/../" unless told to send the path as written.
    if (!request.PathAsIs && (server->Path.find("/.") != std::string::npos)) {
        return std::nullopt;
    }
    Route route{*server, std::nullopt};
    if (request.Proxy) {
        const GetProxy& proxy = *request.Proxy;
        if (!proxy.UserName.empty() || !proxy.Password.empty() || !proxy.Bypass.empty()) {
            return std::nullopt;
        }
        // An empty Address leaves route.Proxy unset: a direct connection, for which the
        // environment is not asked either.
        if (!proxy.Address.empty()) {
            route.Proxy = ParseProxy(proxy.Address);
            if (!route.Proxy) {
                return std::nullopt;
            }
        }
    } else if (SetInEnvironment("http_proxy") || SetInEnvironment("HTTP_PROXY") ||
               SetInEnvironment("all_proxy") || SetInEnvironment("ALL_PROXY")) {
        return std::nullopt; // the environment's proxy and its no_proxy are libcurl's
    }
    // With a proxy only its own host must do without a resolver: the server's name is sent to the
    // proxy as text.
    const HttpAddress& peer = route.Proxy ? *route.Proxy : route.Server;
    if (!ConnectsWithoutResolver(peer.Host)) {
        return std::nullopt;
    }
    return route;
}

// The header's name of a request line, and whether the line only takes libcurl's own header
// of that name away ("Name:" with no value sends nothing, as libcurl does).
std::string_view NameOf(std::string_view line) {
    // Whichever of ':' and ';' comes first ends the name; without either, min gives npos and the
    // whole line is the name.
    return line.substr(0, std::min(line.find(':'), line.find(';')));
}

bool Given(const std::vector<std::string>& lines, std::string_view name) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return SameText(NameOf(line), name); });
}

// The request's head as libcurl writes it: the request line, Host, libcurl's own lines that
// the caller does not replace, then the caller's lines in their order.
std::string HeadOf(const GetRequest& request, const Route& route) {
    // A proxy learns the server from the request line and so needs the whole address there; a
    // server gets only the path.
    const std::string target =
        route.Proxy ? "http://" + route.Server.HostPart + route.Server.Path : route.Server.Path;
    std::string head = "GET " + target + " HTTP/1.1\r\n";
    const auto own = [&](std::string_view name, const std::string& value) {
        // A caller's "Accept:" suppresses the default here and is then skipped by the loop below,
        // so no Accept goes out; "Accept;" sends it empty.
        if (!Given(request.Headers, name)) {
            head.append(name).append(": ").append(value).append("\r\n");
        }
    };
    own("Host", route.Server.HostPart);
    if (!request.UserAgent.empty()) {
        own("User-Agent", request.UserAgent);
    }
    own("Accept", "*/*");
    if (route.Proxy) {
        own("Proxy-Connection", "Keep-Alive");
    }
    for (const std::string& line : request.Headers) {
        const std::string_view name = NameOf(line);
        std::string_view rest = std::string_view(line).substr(name.size());
        if (rest.empty()) {
            continue;
        }
        const char separator = rest.front();
        rest.remove_prefix(1);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
            rest.remove_prefix(1);
        }
        if (separator == ';' && rest.empty()) {
            head.append(name).append(":\r\n"); // "Name;" sends the header empty
        } else if (separator == ':' && !rest.empty()) {
            head.append(line).append("\r\n");
        }
    }
    return head + "\r\n";
}

// localhost is the only name that RouteOf lets through, so whatever is not a number becomes the
// two loopback addresses, IPv4 first, which async_connect tries in order. The port cast loses
// nothing, as ParseHttp admits only 1 to 65535.
std::vector<Tcp::endpoint> EndpointsOf(const HttpAddress& peer) {
    const auto port = static_cast<unsigned short>(peer.Port);
    boost::system::error_code error;
    const asio::ip::address number = asio::ip::make_address(peer.Host, error);
    if (!error) {
        return {Tcp::endpoint(number, port)};
    }
    return {Tcp::endpoint(asio::ip::address_v4::loopback(), port),
            Tcp::endpoint(asio::ip::address_v6::loopback(), port)};
}

// One request and its answer on a private event loop; every path ends in Finish, which
// closes the socket and stops the ticker, so that the loop runs out.
class Exchange {
public:
    Exchange(asio::io_context& loop, const GetLimits& limits, const GetStop* stop,
             Clock::time_point deadline)
        : stream_(loop), ticker_(loop), limits_(limits), stop_(stop), deadline_(deadline) {
        // body_limit takes an unsigned number: a negative MaxBody would turn into a huge bound,
        // hence the floor of 0.
        parser_.body_limit(static_cast<std::uint64_t>(std::max<std::int64_t>(limits.MaxBody, 0)));
        parser_.header_limit(kMaxHeadBytes);
    }

    // Called once, before the loop runs: it only queues the ticker and the connect. From there
    // each handler starts the next step, Send and then Receive over and over, until Finish.
    void Start(const std::vector<Tcp::endpoint>& endpoints, std::string head) {
        head_ = std::move(head);
        Tick();
        // The tighter bound applies: with 5 s left until the deadline and 60 s for Connect,
        // connecting gets 5 s.
        stream_.expires_at(std::min(deadline_, Clock::now() + limits_.Connect));
        stream_.async_connect(endpoints, [this](beast::error_code error, const Tcp::endpoint&) {
            // A handler may still run after Finish, for the operation that Finish cancelled. It
            // must not start another step, or the loop would not run out.
            if (ended_) {
                return;
            }
            if (error) {
                Fail(error,
                     "no connection within " + std::to_string(limits_.Connect.count()) + " ms");
                return;
            }
            Send();
        });
    }

    // From the loop's thread (a stop's wake posts it there).
    void Finish(Outcome outcome, std::string error) {
        if (ended_) {
            return;
        }
        ended_ = outcome;
        error_ = std::move(error);
        stream_.close();
        ticker_.cancel();
    }

    // Called once, after the loop has run out, because it moves the body out of the parser. A
    // transfer that broke off still yields status, headers and body as far as they were parsed;
    // without a whole head, Status stays 0 and DeclaredSize -1.
    HopAnswer Answer() {
        HopAnswer answer;
        answer.Result = ended_.value_or(Outcome::Failed);
        answer.Error = answer.Result == Outcome::Ok ? "" : error_;
        if (parser_.is_header_done()) {
            const auto& message = parser_.get();
            answer.Status = static_cast<long>(message.result_int());
            const auto length = parser_.content_length();
            answer.DeclaredSize = length ? static_cast<std::int64_t>(*length) : -1;
            for (const auto& field : message) {
                if (answer.Headers.size() >= kMaxHeaders) {
                    break;
                }
                std::string name(field.name_string());
                for (char& c : name) {
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                std::string_view value(field.value().data(), field.value().size());
                while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
                    value.remove_suffix(1);
                }
                answer.Headers.emplace_back(std::move(name),
                                            std::string(value.substr(0, kMaxHeaderValue)));
            }
            answer.Body = std::move(parser_.get().body());
        }
        return answer;
    }

private:
    bool Stopped() const { return stop_ != nullptr && stop_->Stopped && stop_->Stopped(); }

    // Once a second: a stop that came without a wake, and the low-speed bound (slower than
    // LowSpeedBytes a second for LowSpeedSeconds seconds in a row fails, as with libcurl).
    void Tick() {
        ticker_.expires_after(1s);
        ticker_.async_wait([this](beast::error_code error) {
            if (error || ended_) {
                return;
            }
            if (Stopped()) {
                Finish(Outcome::Stopped, "stopped");
                return;
            }
            if (limits_.LowSpeedBytes > 0 && limits_.LowSpeedSeconds > 0) {
                // With 1000 bytes for 3 seconds, ticks that saw 200, 5000, 0, 900 and 10 bytes
                // count 1, 0, 1, 2, 3, and the last one fails. Ticking starts before the
                // connection, so seconds spent connecting count as slow too.
                slowSeconds_ = bytesThisSecond_ < static_cast<std::size_t>(limits_.LowSpeedBytes)
                                   ? slowSeconds_ + 1
                                   : 0;
                if (slowSeconds_ >= limits_.LowSpeedSeconds) {
                    Finish(Outcome::TimedOut,
                           "slower than " + std::to_string(limits_.LowSpeedBytes) +
                               " bytes a second for " + std::to_string(limits_.LowSpeedSeconds) +
                               " seconds");
                    return;
                }
            }
            bytesThisSecond_ = 0;
            Tick();
        });
    }

    void Send() {
        // Replaces the connect bound by the deadline, which then covers the write and the reads;
        // otherwise a long body would be cut off when the time for connecting ran out.
        stream_.expires_at(deadline_);
        asio::async_write(stream_, asio::buffer(head_),
                          [this](beast::error_code error, std::size_t) {
                              if (ended_) {
                                  return;
                              }
                              if (error) {
                                  Fail(error, "");
                                  return;
                              }
                              Receive();
                          });
    }

    // Reads piece by piece rather than a whole message at once, so that each piece counts for the
    // low-speed bound as it comes. buffer_ holds bytes received but not parsed yet, so it must
    // stay the same from one round to the next.
    void Receive() {
        http::async_read_some(stream_, buffer_, parser_,
                              [this](beast::error_code error, std::size_t bytes) {
                                  if (ended_) {
                                      return;
                                  }
                                  bytesThisSecond_ += bytes;
                                  if (error) {
                                      Fail(error, "");
                                  } else if (parser_.is_done()) {
                                      Finish(Outcome::Ok, "");
                                  } else {
                                      Receive();
                                  }
                              });
    }

    // Sorts the errors of connecting, sending and receiving into outcomes. Only connecting brings
    // its own time-out text; an empty one is replaced by a text that names Total.
    void Fail(beast::error_code error, std::string timeoutText) {
        if (error == beast::error::timeout) {
            Finish(Outcome::TimedOut,
                   timeoutText.empty()
                       ? "no whole answer within " + std::to_string(limits_.Total.count()) + " ms"
                       : std::move(timeoutText));
        } else if (error == http::error::body_limit) {
            Finish(Outcome::TooLarge,
                   "the answer is larger than " + std::to_string(limits_.MaxBody) + " bytes");
        } else if (error == http::error::end_of_stream) {
            Finish(Outcome::Failed, "the server closed the connection without an answer");
        } else if (error == http::error::partial_message) {
            Finish(Outcome::Failed, "the answer ended before its end");
        } else {
            Finish(Outcome::Failed, error.message());
        }
    }

    beast::tcp_stream stream_;
    asio::steady_timer ticker_;
    http::response_parser<http::string_body> parser_;
    beast::flat_buffer buffer_;
    std::string head_;
    // Refers to the caller's object, as stop_ does: both must outlive the exchange.
    const GetLimits& limits_;
    const GetStop* stop_;
    Clock::time_point deadline_;
    std::optional<Outcome> ended_;
    std::string error_;
    std::size_t bytesThisSecond_ = 0;
    long slowSeconds_ = 0;
};

HopAnswer ExchangeOnce(const GetRequest& request, const Route& route, const GetLimits& limits,
                       const GetStop* stop, Clock::time_point deadline) {
    // One thread runs the loop, so the handlers need no lock. The order of declaration matters:
    // the exchange's socket and timer must be gone before the loop, and the registration below,
    // whose wake refers to both objects, ends before either.
    asio::io_context loop(1);
    Exchange exchange(loop, limits, stop, deadline);
    {
        // The wake comes from another thread: it hands the stop to the loop's thread.
        const std::shared_ptr<void> watch =
            stop != nullptr && stop->Watch ? stop->Watch([&loop, &exchange] {
                // If the wake comes after the loop has run out, this handler is never run and is
                // dropped with the loop.
                asio::post(loop, [&exchange] { exchange.Finish(Outcome::Stopped, "stopped"); });
            })
                                           : nullptr;
        // Asked only once the watch is registered: a stop from before the registration is seen
        // here, and a later one wakes the loop. In the other order, a stop between the two would
        // wait for the first tick.
        if (stop != nullptr && stop->Stopped && stop->Stopped()) {
            exchange.Finish(Outcome::Stopped, "stopped");
        } else {
            exchange.Start(EndpointsOf(route.Proxy ? *route.Proxy : route.Server),
                           HeadOf(request, route));
            loop.run();
        }
    }
    return exchange.Answer();
}

bool IsRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A Location against the address it came from.
std::string Resolve(const HttpAddress& from, const std::string& location) {
    // A colon ends a scheme only when it stands before the first slash: in /go?to=a:b it is part
    // of the query, and the location is resolved against from.
    const std::size_t colon = location.find(':');
    const std::size_t slash = location.find('/');
    if (colon != std::string::npos && colon > 0 && (slash == std::string::npos || colon < slash)) {
        return location; // has a scheme of its own
    }
    if (location.starts_with("//")) {
        return "http:" + location;
    }
    if (location.starts_with("/")) {
        return "http://" + from.HostPart + location;
    }
    // From /a/b?x=/c the query goes first, leaving /a/b; cutting after the last slash gives /a/,
    // so next becomes /a/next. With the query kept, its slash would be found instead. A ../ stays
    // in the result, and RouteOf then leaves it to libcurl unless PathAsIs is set.
    const std::string path = from.Path.substr(0, from.Path.find('?'));
    return "http://" + from.HostPart + path.substr(0, path.rfind('/') + 1) + location;
}

void TooManyRedirects(HopAnswer& answer, const GetLimits& limits) {
    // Status and headers of the last redirect stay for the caller; only its body is dropped.
    answer.Result = Outcome::Failed;
    answer.Error = "more than " + std::to_string(limits.MaxRedirects) + " redirects";
    answer.Body.clear();
}

// An answer that asks to be followed.
bool FollowedOn(const HopAnswer& answer) {
    const std::optional<std::string> location = HeaderOf(answer, "location");
    return answer.Result == Outcome::Ok && IsRedirect(answer.Status) && location &&
           !location->empty();
}

} // namespace

// Serves a hand-over with no redirects left, where libcurl follows none and returns the redirect
// as Ok. It needs the caller's limits: with those of the hand-over, MaxRedirects would be 0 and
// the test would never hold.
HopAnswer LastHopAnswer(HopAnswer answer, const GetLimits& limits) {
    if (limits.MaxRedirects > 0 && FollowedOn(answer)) {
        TooManyRedirects(answer, limits);
    }
    return answer;
}

bool PlainGetTakes(const GetRequest& request) {
    return RouteOf(request).has_value();
}

PlainResult PlainGet(const GetRequest& request, const GetLimits& limits, const GetStop* stop) {
    PlainResult result;
    // Taken once, so that the hops share Total instead of each getting it anew.
    const Clock::time_point deadline = Clock::now() + limits.Total;
    GetRequest current = request;
    for (std::size_t followed = 0; followed < kMaxRedirectHops; ++followed) {
        const std::optional<Route> route = RouteOf(current);
        // The route has a value here: BoundedGet asks PlainGetTakes about the first request, and
        // the end of this loop asks it about each further one.
        result.Answer = ExchangeOnce(current, *route, limits, stop, deadline);
        HopAnswer& answer = result.Answer;
        if (limits.MaxRedirects <= 0 || !FollowedOn(answer)) {
            return result;
        }
        // followed counts the redirects already followed: with MaxRedirects 2, rounds 0 and 1 go
        // on, and a redirect in round 2 fails after three requests.
        if (static_cast<long>(followed) >= limits.MaxRedirects) {
            TooManyRedirects(answer, limits);
            return result;
        }
        current.Url = Resolve(route->Server, *HeaderOf(answer, "location"));
        if (!PlainGetTakes(current)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // libcurl reads a time-out of 0 as no time-out, so a spent deadline must end here
            // instead of being handed over.
            if (left <= 0ms) {
                answer = HopAnswer{};
                answer.Result = Outcome::TimedOut;
                answer.Error =
                    "no whole answer within " + std::to_string(limits.Total.count()) + " ms";
                return result;
            }
            result.Answer = HopAnswer{};
            result.HandOver = current;
            result.Left = limits;
            result.Left.Total = left;
            // The redirect just resolved counts as used: with MaxRedirects 5 and followed 1, two
            // are spent and 3 remain. The test above keeps this from going below 0.
            result.Left.MaxRedirects = limits.MaxRedirects - static_cast<long>(followed) - 1;
            return result;
        }
    }
    return result;
}

} // namespace nimbora::base
