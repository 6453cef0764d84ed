/*
 * Accepts connections on a GLib main loop and has a fixed set of threads answer them, one request
 * per connection. OnIncoming puts a duplicate of each accepted socket in a bounded queue; Work
 * takes it out, and Answer reads the head, asks the front and closes the socket. The Loop object
 * on Serve's stack holds the queue, the counters and the stop flag, shared under one mutex. A
 * signal or a long enough idle time ends the main loop, after which Serve drains the queue and
 * joins the workers before that object goes away.
 */
#include "feeds/front/Listener.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <gio/gio.h>
#include <glib-unix.h>
#include <iostream>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace nimbora::feeds {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t kMaxWaiting = 64; // accepted connections waiting for a worker

// The mutex guards waiting, active, stopping and lastRequest. The front and the options are set
// before the workers start and are then only read. Logging has a mutex of its own, so that a slow
// standard error does not hold up the queue.
struct Loop {
    FeedFront* front = nullptr;
    ListenerOptions options;
    GMainLoop* loop = nullptr;
    std::mutex mutex;
    std::condition_variable work;
    std::deque<int> waiting; // accepted sockets, for the workers
    int active = 0;          // waiting or being answered
    bool stopping = false;
    SteadyClock::time_point lastRequest = SteadyClock::now();
    std::mutex logMutex;
};

bool IsLoopback(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (address.ss_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address);
        return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
    }
    return false;
}

// Owns fd and closes it on every normal path. A positive Error is answered with that status and
// its reason phrase, 0 goes to the front, and -1 gets neither an answer nor a log line. Workers
// call the front at the same time with no lock held, so its Answer must allow that.
void Answer(Loop& loop, int fd) {
    const ReadHead head = ReadRequestHead(fd);
    if (head.Error >= 0) {
        HttpResponse response;
        bool headOnly = false;
        if (head.Error > 0) {
            response.Status = head.Error;
            response.Body = std::string(ReasonPhrase(head.Error)) + "\n";
        } else {
            // An exception that left a worker's thread function would end the whole process; here
            // it costs one request a 500.
            try {
                response = loop.front->Answer(head.Request);
            } catch (const std::exception& error) {
                response = HttpResponse{500, "text/plain; charset=utf-8",
                                        std::string("internal error: ") + error.what() + "\n"};
            }
            headOnly = head.Request.Method == "HEAD";
        }
        WriteResponse(fd, response, headOnly);
        if (loop.options.Verbose) {
            std::lock_guard lock(loop.logMutex);
            std::cerr << "nimbora-feeds: " << (head.Error ? "-" : head.Request.Method) << " "
                      << head.Request.Target.substr(0, 200) << " " << response.Status << std::endl;
        }
    }
    shutdown(fd, SHUT_WR);
    close(fd);
}

void Work(Loop* loop) {
    for (;;) {
        int fd = -1;
        {
            std::unique_lock lock(loop->mutex);
            // The condition is checked under the lock before sleeping, so a socket queued while
            // all workers were busy is not missed.
            loop->work.wait(lock, [&] { return loop->stopping || !loop->waiting.empty(); });
            // An empty queue, not the stop flag alone, ends the worker: sockets still queued at a
            // stop are answered first.
            if (loop->waiting.empty()) {
                return; // stopping, and nothing left to answer
            }
            fd = loop->waiting.front();
            loop->waiting.pop_front();
        }
        Answer(*loop, fd);
        // Counted down only after the answer, so a long request keeps the service from looking
        // idle, and the idle time starts at its end.
        std::lock_guard lock(loop->mutex);
        --loop->active;
        loop->lastRequest = SteadyClock::now();
    }
}

// On the loop's thread: the connection's socket goes to the workers as a plain descriptor
// of its own, so that no GIO object crosses threads. Counted at once, so that a connection
// waiting for a worker keeps the service from ending as idle.
gboolean OnIncoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
    auto* loop = static_cast<Loop*>(data);
    // The duplicate keeps the connection open when the GIO object closes its own descriptor below.
    // It shares the file status flags, and GSocket makes its sockets non-blocking, so reads and
    // writes on it can return EAGAIN.
    const int fd =
        fcntl(g_socket_get_fd(g_socket_connection_get_socket(connection)), F_DUPFD_CLOEXEC, 0);
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    // No descriptor was to be had: the connection is already closed above and was never counted.
    if (fd < 0) {
        return TRUE;
    }
    {
        std::lock_guard lock(loop->mutex);
        // The bound is on waiting sockets, not on those being answered: with 8 workers, active can
        // reach 64 + 8 = 72.
        if (loop->waiting.size() < kMaxWaiting) {
            loop->waiting.push_back(fd);
            ++loop->active;
            loop->work.notify_one();
            return TRUE;
        }
    }
    // Too many at once: a short refusal that never blocks the loop.
    static const char busy[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 5\r\n"
                               "Connection: close\r\n\r\nbusy\n";
    // The size less one leaves out the string's closing zero; Content-Length counts the four
    // letters and the newline. MSG_NOSIGNAL avoids SIGPIPE when the client has already gone.
    send(fd, busy, sizeof busy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    close(fd);
    return TRUE;
}

// GLib dispatches this as an ordinary source on the loop's thread, not inside the signal handler.
// The source is kept, so that Serve can still remove it by its id.
gboolean OnStop(gpointer data) {
    g_main_loop_quit(static_cast<Loop*>(data)->loop);
    return G_SOURCE_CONTINUE;
}

gboolean OnIdleCheck(gpointer data) {
    auto* loop = static_cast<Loop*>(data);
    std::lock_guard lock(loop->mutex);
    // Both conditions are needed: lastRequest does not move while a request is being answered, so
    // its age alone could end the service in the middle of one.
    if (loop->active == 0 && SteadyClock::now() - loop->lastRequest >= loop->options.IdleExit) {
        g_main_loop_quit(loop->loop);
    }
    return G_SOURCE_CONTINUE;
}

} // namespace

// Returns the descriptor, or -1 with the reason in error. With port 0 the kernel picks a free
// port, which PortOfSocket then tells.
int ListenOnLoopback(int port, std::string& error) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    // Reuse of an address in TIME_WAIT, but never a port shared with a running listener.
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 64) != 0) {
        error = std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

// Returns 3 for a usable socket, -1 with error untouched when none was passed to this process, and
// -2 with the reason when one was passed but cannot be served.
int InheritedSocket(std::string& error) {
    const char* pid = std::getenv("LISTEN_PID");
    const char* fds = std::getenv("LISTEN_FDS");
    if (pid == nullptr || fds == nullptr || std::atol(pid) != static_cast<long>(getpid())) {
        return -1;
    }
    const int count = std::atoi(fds);
    // Removed before the checks, so that child processes do not see them even when the socket is
    // refused.
    unsetenv("LISTEN_PID");
    unsetenv("LISTEN_FDS");
    unsetenv("LISTEN_FDNAMES");
    if (count != 1) {
        error = "systemd passed " + std::to_string(count) + " sockets; one is served";
        return -2;
    }
    constexpr int fd = 3; // SD_LISTEN_FDS_START
    int type = 0;
    int listening = 0;
    socklen_t length = sizeof type;
    sockaddr_storage address{};
    socklen_t addressLength = sizeof address;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM ||
        getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &(length = sizeof listening)) != 0 ||
        !listening) {
        error = "the socket systemd passed is not a listening stream socket";
        return -2;
    }
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressLength) != 0 ||
        !IsLoopback(address)) {
        error = "the socket systemd passed is not on loopback";
        return -2;
    }
    // Set here so that programs this process starts do not inherit the listener.
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

int PortOfSocket(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return -1;
    }
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    }
    return -1;
}

// Blocks until a stop; returns 1 when GIO cannot take the socket, else 0. The callbacks and the
// workers hold pointers to the local Loop, so none of them may outlive this call.
int Serve(int socket, FeedFront& front, const ListenerOptions& options) {
    Loop loop;
    loop.front = &front;
    loop.options = options;
    GError* error = nullptr;
    GSocket* listening = g_socket_new_from_fd(socket, &error);
    if (listening == nullptr) {
        std::cerr << "nimbora-feeds: cannot serve the socket: " << error->message << "\n";
        g_error_free(error);
        return 1;
    }
    GSocketService* service = g_socket_service_new();
    if (!g_socket_listener_add_socket(G_SOCKET_LISTENER(service), listening, nullptr, &error)) {
        std::cerr << "nimbora-feeds: cannot serve the socket: " << error->message << "\n";
        g_error_free(error);
        g_object_unref(listening);
        g_object_unref(service);
        return 1;
    }
    // The service holds its own reference by now.
    g_object_unref(listening);
    g_signal_connect(service, "incoming", G_CALLBACK(OnIncoming), &loop);
    std::vector<std::thread> workers;
    // At least one worker, or queued connections would never be answered.
    for (int i = 0; i < std::max(1, options.Threads); ++i) {
        workers.emplace_back(Work, &loop);
    }

    GMainContext* context = g_main_context_default();
    // Set before g_main_loop_run, which dispatches the callbacks that quit this loop.
    loop.loop = g_main_loop_new(context, FALSE);
    const guint term = g_unix_signal_add(SIGTERM, OnStop, &loop);
    const guint interrupt = g_unix_signal_add(SIGINT, OnStop, &loop);
    guint idle = 0;
    // The count is in seconds, and a twentieth of a second is 50 ms: 60 gives 3000 ms, 1 is raised
    // from 50 to 200, and 3600 is cut from 180000 to 30000. With 0 there is no check and only a
    // signal ends the loop.
    if (options.IdleExit.count() > 0) {
        // A twentieth of the idle time between checks: few wake-ups while idle, an end soon
        // after the time is up.
        const long long every = std::clamp<long long>(options.IdleExit.count() * 50, 200, 30000);
        idle = g_timeout_add(static_cast<guint>(every), OnIdleCheck, &loop);
    }
    g_socket_service_start(service);
    g_main_loop_run(loop.loop);

    // The main loop no longer runs, so OnIncoming cannot add to the queue while the workers drain
    // it.
    g_socket_service_stop(service);
    g_socket_listener_close(G_SOCKET_LISTENER(service));
    g_source_remove(term);
    g_source_remove(interrupt);
    if (idle != 0) {
        g_source_remove(idle);
    }
    // Connections accepted are answered before the loop's state goes away.
    {
        std::lock_guard lock(loop.mutex);
        // Set under the mutex: otherwise a worker between its check and its sleep could miss the
        // notification, and join would wait forever.
        loop.stopping = true;
    }
    loop.work.notify_all();
    for (std::thread& worker : workers) {
        worker.join();
    }
    g_object_unref(service);
    g_main_loop_unref(loop.loop);
    return 0;
}

} // namespace nimbora::feeds
