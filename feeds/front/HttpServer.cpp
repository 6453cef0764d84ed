#include "feeds/front/HttpServer.h"

#include "feeds/front/HttpCaching.h"
#include "feeds/front/ListenSocket.h"
#include "feeds/front/WorkPool.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <microhttpd.h>
#include <mutex>
#include <poll.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <thread>
#include <unistd.h>

namespace nimbora::feeds {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kMaxQueued = 1024;             // answers waiting for a worker
constexpr std::size_t kConnectionMemory = 32 * 1024; // each connection's buffer
constexpr std::size_t kMaxConnections = 60000;
constexpr std::chrono::seconds kStopGrace{3}; // for answers in the making at a stop

std::int64_t SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               SteadyClock::now().time_since_epoch())
        .count();
}

std::int64_t SystemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One request while the server holds it.
struct Exchange {
    HttpRequest Request;
    std::mutex Mutex;
    SharedResponse Ready; // set by a worker before it resumes the connection
    bool Handed = false;  // to a worker
    bool Suspended = false;
};

struct Server {
    FeedFront* Front = nullptr;
    ServerOptions Options;
    HostPolicy Hosts;
    WorkPool* Pool = nullptr;
    std::atomic<int> Connections{0};
    std::atomic<int> Unanswered{0}; // suspended, or resumed and not yet answered
    std::atomic<std::int64_t> LastActivity{SteadyMilliseconds()};
    std::mutex LogMutex;
};

MHD_Result CollectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* request = static_cast<HttpRequest*>(cls);
    std::string name = key != nullptr ? key : "";
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    request->Headers.emplace_back(std::move(name), value != nullptr ? value : "");
    return MHD_YES;
}

// The library hands the query over split into its arguments, still escaped (KeepEscapes):
// joined again in their order, the routes see the target as the client wrote it.
MHD_Result CollectArgument(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto& target = *static_cast<std::string*>(cls);
    target += target.find('?') == std::string::npos ? '?' : '&';
    target += key != nullptr ? key : "";
    if (value != nullptr) {
        target += '=';
        target += value;
    }
    return MHD_YES;
}

void FreeHeld(void* cls) {
    delete static_cast<SharedResponse*>(cls);
}

void Log(Server& server, const HttpRequest& request, int status) {
    if (!server.Options.Verbose) {
        return;
    }
    std::lock_guard lock(server.LogMutex);
    std::cerr << "nimbora-feeds: " << request.Method.substr(0, 20) << " "
              << request.Target.substr(0, 200) << " " << status << std::endl;
}

MHD_Result Send(Server& server, MHD_Connection* connection, const HttpRequest& request,
                SharedResponse response) {
    if (IsNotModified(request, *response)) {
        response = std::make_shared<const HttpResponse>(NotModifiedAnswer(*response));
    }
    const HttpResponse& answer = *response;
    auto* held = new SharedResponse(response);
    MHD_Response* sent = MHD_create_response_from_buffer_with_free_callback_cls(
        answer.Body.size(), const_cast<char*>(answer.Body.data()), FreeHeld, held);
    if (sent == nullptr) {
        delete held;
        return MHD_NO;
    }
    if (!answer.ContentType.empty()) {
        MHD_add_response_header(sent, MHD_HTTP_HEADER_CONTENT_TYPE, answer.ContentType.c_str());
    }
    for (const auto& [name, value] : answer.Headers) {
        MHD_add_response_header(sent, name.c_str(), value.c_str());
    }
    const std::int64_t left = answer.FreshUntil - SystemSeconds();
    const bool good = answer.Status == 200 || answer.Status == 304;
    const std::string control =
        good && left > 0 ? "max-age=" + std::to_string(left) : std::string("no-store");
    MHD_add_response_header(sent, MHD_HTTP_HEADER_CACHE_CONTROL, control.c_str());
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned int>(answer.Status), sent);
    MHD_destroy_response(sent);
    Log(server, request, answer.Status);
    return queued;
}

// The request as the routes see it, or the status that refuses it.
int ReadRequest(Server& server, MHD_Connection* connection, const char* url, const char* method,
                const char* version, HttpRequest& request) {
    request.Method = method;
    request.Target = url;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, CollectHeader, &request);
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, CollectArgument, &request.Target);
    const std::size_t line =
        request.Method.size() + request.Target.size() + std::strlen(version) + 2;
    if (line > server.Options.MaxLine) {
        return 414;
    }
    std::size_t head = line + 2;
    for (const auto& [name, value] : request.Headers) {
        head += name.size() + value.size() + 4;
    }
    if (request.Headers.size() > server.Options.MaxHeaders || head > server.Options.MaxHead) {
        return 431;
    }
    for (unsigned char c : request.Target) {
        if (c <= 32 || c >= 127) {
            return 400;
        }
    }
    if (request.Method == "GET" || request.Method == "HEAD") {
        return CheckHost(request, server.Hosts);
    }
    return 0;
}

void Resume(Exchange& exchange, MHD_Connection* connection, SharedResponse response) {
    {
        std::lock_guard lock(exchange.Mutex);
        exchange.Ready = std::move(response);
    }
    MHD_resume_connection(connection);
}

MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                     const char* version, const char*, std::size_t* uploadSize, void** state) {
    auto& server = *static_cast<Server*>(cls);
    server.LastActivity = SteadyMilliseconds();
    auto* exchange = static_cast<Exchange*>(*state);
    if (exchange == nullptr) {
        // The head is in: the answer from memory, or the request handed to a worker. The
        // answer is sent at the next call, once the request is read whole, so that the
        // connection stays open for the next one.
        exchange = new Exchange;
        *state = exchange;
        const int refused =
            ReadRequest(server, connection, url, method, version, exchange->Request);
        if (refused != 0) {
            exchange->Ready = std::make_shared<const HttpResponse>(TextAnswer(
                refused, refused == 421 ? std::string("this service answers only by its own "
                                                      "names: 127.0.0.1 or localhost\n")
                                        : std::string(MHD_get_reason_phrase_for(
                                              static_cast<unsigned int>(refused))) +
                                              "\n"));
            return MHD_YES;
        }
        try {
            exchange->Ready = server.Front->AnswerFromMemory(exchange->Request);
        } catch (const std::exception&) {
            exchange->Ready = nullptr; // the worker's Answer says what went wrong
        }
        return MHD_YES;
    }
    if (*uploadSize > 0) {
        *uploadSize = 0; // requests carry no body here; one that comes is read and dropped
        return MHD_YES;
    }
    SharedResponse ready;
    {
        std::lock_guard lock(exchange->Mutex);
        ready = std::move(exchange->Ready);
    }
    if (!ready && !exchange->Handed) {
        // Read whole and not answered from memory: a worker makes the answer meanwhile.
        exchange->Handed = true;
        MHD_suspend_connection(connection);
        exchange->Suspended = true;
        ++server.Unanswered;
        WorkPool::Job job;
        job.Run = [&server, exchange, connection] {
            HttpResponse response;
            try {
                response = server.Front->Answer(exchange->Request);
            } catch (const std::exception& error) {
                response = TextAnswer(500, std::string("internal error: ") + error.what() + "\n");
            }
            Resume(*exchange, connection,
                   std::make_shared<const HttpResponse>(std::move(response)));
        };
        job.Drop = [exchange, connection] {
            Resume(
                *exchange, connection,
                std::make_shared<const HttpResponse>(TextAnswer(503, "the service is stopping\n")));
        };
        if (!server.Pool->Submit(std::move(job))) {
            Resume(*exchange, connection,
                   std::make_shared<const HttpResponse>(TextAnswer(503, "busy\n")));
        }
        return MHD_YES;
    }
    if (!ready) {
        return MHD_YES;
    }
    if (exchange->Suspended) {
        exchange->Suspended = false;
        --server.Unanswered;
    }
    return Send(server, connection, exchange->Request, std::move(ready));
}

void OnCompleted(void* cls, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    auto& server = *static_cast<Server*>(cls);
    auto* exchange = static_cast<Exchange*>(*state);
    if (exchange != nullptr && exchange->Suspended) {
        --server.Unanswered;
    }
    delete exchange;
    *state = nullptr;
    server.LastActivity = SteadyMilliseconds();
}

void OnConnection(void* cls, MHD_Connection*, void**, MHD_ConnectionNotificationCode code) {
    auto& server = *static_cast<Server*>(cls);
    server.Connections += code == MHD_CONNECTION_NOTIFY_STARTED ? 1 : -1;
    server.LastActivity = SteadyMilliseconds();
}

MHD_Result OnAccept(void* cls, const sockaddr* address, socklen_t) {
    const auto& server = *static_cast<const Server*>(cls);
    return !server.Options.Clients || server.Options.Clients->Allows(address) ? MHD_YES : MHD_NO;
}

// Targets are matched as the client wrote them: "%31" is no "1".
std::size_t KeepEscapes(void*, MHD_Connection*, char* text) {
    return std::strlen(text);
}

// How many connections the descriptors allow, after those the provider calls and the cache
// files need.
unsigned int ConnectionLimit(int workers) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < limit.rlim_max && limit.rlim_cur < kMaxConnections + 1024) {
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, kMaxConnections + 1024);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    const rlim_t reserve =
        std::min<rlim_t>(limit.rlim_cur / 2, 32 + 4 * static_cast<rlim_t>(workers));
    return static_cast<unsigned int>(
        std::clamp<rlim_t>(limit.rlim_cur - reserve, 4, kMaxConnections));
}

} // namespace

int Serve(int socket, FeedFront& front, const ServerOptions& options) {
    // The stop signals go to a descriptor of the main thread; every thread started from here
    // on inherits the mask.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    const int signals = signalfd(-1, &stops, SFD_CLOEXEC);

    Server server;
    server.Front = &front;
    server.Options = options;
    server.Hosts.Port = PortOfSocket(socket);
    for (const std::string& name : options.HostNames) {
        server.Hosts.Names.push_back(name);
    }
    WorkPool pool(options.Workers, kMaxQueued);
    server.Pool = &pool;

    // Turbo: optimistic reads and writes, fewer system calls per answer.
    const unsigned int flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ITC | MHD_USE_TURBO |
                               MHD_ALLOW_SUSPEND_RESUME | (options.Verbose ? MHD_USE_ERROR_LOG : 0);
    MHD_Daemon* daemon = MHD_start_daemon(
        flags, 0, options.Clients ? OnAccept : nullptr, &server, OnRequest, &server,
        MHD_OPTION_LISTEN_SOCKET, socket, MHD_OPTION_CONNECTION_TIMEOUT,
        static_cast<unsigned int>(options.IdleConnection.count()), MHD_OPTION_CONNECTION_LIMIT,
        ConnectionLimit(options.Workers), MHD_OPTION_CONNECTION_MEMORY_LIMIT, kConnectionMemory,
        MHD_OPTION_NOTIFY_COMPLETED, OnCompleted, &server, MHD_OPTION_NOTIFY_CONNECTION,
        OnConnection, &server, MHD_OPTION_UNESCAPE_CALLBACK, KeepEscapes, nullptr,
        MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1, MHD_OPTION_END);
    if (daemon == nullptr) {
        std::cerr << "nimbora-feeds: cannot serve the socket\n";
        pool.Stop();
        close(signals);
        return 1;
    }

    const std::int64_t idle = std::chrono::milliseconds(options.IdleExit).count();
    // A twentieth of the idle time between checks: few wake-ups while idle, an end soon after
    // the time is up.
    const int every =
        idle > 0 ? static_cast<int>(std::clamp<std::int64_t>(idle / 20, 200, 30000)) : -1;
    for (;;) {
        pollfd wait{signals, POLLIN, 0};
        const int ready = poll(&wait, 1, every);
        if (ready > 0) {
            signalfd_siginfo info{};
            if (read(signals, &info, sizeof info) > 0) {
                break;
            }
        }
        if (idle > 0 && server.Connections.load() == 0 &&
            SteadyMilliseconds() - server.LastActivity.load() >= idle) {
            break;
        }
    }

    // No new connections; answers in the making are finished (or refused, when they have
    // not begun) and sent before the connections close.
    const MHD_socket listening = MHD_quiesce_daemon(daemon);
    if (!pool.Stop(kStopGrace)) {
        // A provider call still runs (it may take its whole bound): the process ends now
        // rather than keep a stop waiting; its cache writes are whole files or none.
        std::cout.flush();
        std::cerr.flush();
        std::_Exit(0);
    }
    const auto end = SteadyClock::now() + std::chrono::seconds(2);
    while (server.Unanswered.load() > 0 && SteadyClock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    MHD_stop_daemon(daemon);
    if (listening != MHD_INVALID_SOCKET) {
        close(listening);
    }
    close(signals);
    return 0;
}

} // namespace nimbora::feeds
