/*
 * Accepts loopback connections on a front socket, records each request head and then either writes
 * the chosen answer as raw bytes or passes the request to an httplib server behind it. The front
 * adds a numbered header to a request it passes on, and the backend's handler finds the answer by
 * that number in a map both sides share under one mutex. A connection has one thread that reads
 * from the client and, once a request needs the backend, a second that copies the backend's output
 * back. Shutdown goes from front to back: accept thread, connections, backend.
 */
#include "tests/support/FeedServer.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <httplib.h>
#include <list>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace nimbora::test {

FeedAnswer FeedAnswer::Ok(std::string body, bool declareLength) {
    FeedAnswer answer;
    answer.Body = std::move(body);
    answer.DeclareLength = declareLength;
    return answer;
}

FeedAnswer FeedAnswer::Status(int status, std::string body) {
    FeedAnswer answer;
    answer.Code = status;
    answer.Body = std::move(body);
    return answer;
}

// A non-empty Location is what makes the backend redirect; the body is then ignored.
FeedAnswer FeedAnswer::Redirect(std::string location) {
    FeedAnswer answer;
    answer.Code = 302;
    answer.Location = std::move(location);
    return answer;
}

FeedAnswer FeedAnswer::Raw(std::string bytes, End end) {
    FeedAnswer answer;
    answer.Verbatim = true;
    answer.Body = std::move(bytes);
    answer.Ending = end;
    return answer;
}

FeedAnswer FeedAnswer::Dribble(std::string bytes, std::chrono::milliseconds gap) {
    FeedAnswer answer = Raw(std::move(bytes), End::Dribble);
    answer.Gap = gap;
    return answer;
}

FeedAnswer FeedAnswer::Endless(std::string head, std::string piece) {
    FeedAnswer answer = Raw(std::move(head), End::Endless);
    answer.Piece = std::move(piece);
    return answer;
}

namespace {

constexpr const char* kAnswerHeader = "X-Feed-Answer";
// Past this many the oldest heads are dropped while the count goes on: after 1500 requests
// Requests() holds 1000 and RequestCount() says 1500.
constexpr std::size_t kKeptRequests = 1000;
// 1 MiB. It is tested before a chunk is appended, so the buffer can pass it by up to one chunk
// before the connection is given up.
constexpr std::size_t kMaxHead = 1 << 20;

// send() may take part of the bytes: if it takes 4 of 10, the next round sends the 6 from offset
// 4. False means the connection failed, possibly after some bytes went out.
bool SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; a SIGPIPE would
        // by default end the test process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

ssize_t Receive(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, size, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n;
    }
}

// The caller owns the returned descriptor and must close it; -1 means no connection and nothing to
// close.
int ConnectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// One accepted connection with its two pump threads.
struct Link {
    int Client = -1;
    int Backend = -1;
    std::mutex Mutex; // guards the descriptors against a close during a shutdown
    std::thread Inbound;
    std::thread Outbound;
    // Set as the relay's last step; it tells the accept thread that the link can be joined and
    // erased.
    std::atomic<bool> Done{false};
    std::atomic<bool> BackendStopped{false}; // by the relay, which still talks to the client

    // Shuts down without closing: threads blocked in recv or send wake up, yet the descriptor
    // numbers stay taken until those threads have been joined, so none is reused under them.
    void ShutdownAll() {
        std::lock_guard lock(Mutex);
        if (Client >= 0) {
            ::shutdown(Client, SHUT_RDWR);
        }
        if (Backend >= 0) {
            ::shutdown(Backend, SHUT_RDWR);
        }
    }
};

} // namespace

class FeedServer::Impl {
public:
    Impl() {
        backend_.set_tcp_nodelay(true);
        backend_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            Answer(request, response);
        });
        backendPort_ = backend_.bind_to_any_port("127.0.0.1");
        if (backendPort_ <= 0) {
            throw std::runtime_error("feed server: backend cannot bind");
        }
        backendThread_ = std::thread([this] { backend_.listen_after_bind(); });
        // stop() only works once the loop runs; the library offers no notice of that.
        for (int i = 0; i < 5000 && !backend_.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }

        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        // The port is left at 0, so the kernel picks a free one; getsockname below writes it back
        // into address.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 64) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            // A constructor that throws runs no destructor for its object, and destroying a
            // joinable std::thread ends the program, so the backend thread has to be joined here
            // first.
            Stop();
            throw std::runtime_error("feed server: cannot listen");
        }
        port_ = ntohs(address.sin_port);
        acceptThread_ = std::thread([this] { AcceptLoop(); });
    }

    ~Impl() { Stop(); }

    int Port() const { return port_; }

    void Serve(Chooser chooser) {
        std::lock_guard lock(mutex_);
        chooser_ = std::move(chooser);
    }

    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex_);
        return {requests_.begin(), requests_.end()};
    }
    std::size_t RequestCount() const {
        std::lock_guard lock(mutex_);
        return requestCount_;
    }
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
        std::unique_lock lock(mutex_);
        // Tests the running total, so requests that came before the call count too and
        // ClearRequests() does not set the wait back.
        return recorded_.wait_for(lock, timeout, [&] { return requestCount_ >= count; });
    }
    void ClearRequests() {
        std::lock_guard lock(mutex_);
        requests_.clear();
    }
    std::uint64_t EndlessBytesSent() const { return endlessBytes_; }
    // Unlike ClearRequests() this also resets the count. The answer numbers go on, so they stay
    // unique among answers still waiting for the backend.
    void Forget() {
        std::lock_guard lock(mutex_);
        requests_.clear();
        requestCount_ = 0;
    }

private:
    void Stop() {
        // Set before any socket is shut down: the threads that wake up read this flag to tell a
        // stop from an ordinary error.
        stopping_ = true;
        if (listener_ >= 0) {
            ::shutdown(listener_, SHUT_RDWR);
        }
        if (acceptThread_.joinable()) {
            acceptThread_.join();
        }
        // All links are shut down before the first is joined, so they wind down side by side and
        // one slow link does not hold up the rest. The accept thread has ended by now, so links_
        // no longer changes.
        for (Link& link : links_) {
            link.ShutdownAll();
        }
        for (Link& link : links_) {
            Join(link);
        }
        links_.clear();
        if (listener_ >= 0) {
            ::close(listener_);
            listener_ = -1;
        }
        backend_.stop();
        if (backendThread_.joinable()) {
            backendThread_.join();
        }
    }

    // Closes the descriptors after the relay thread is gone, as it may use them until then.
    // Outbound needs no join here: the relay joins it in StopBackend() on each of its ways out.
    static void Join(Link& link) {
        if (link.Inbound.joinable()) {
            link.Inbound.join();
        }
        if (link.Client >= 0) {
            ::close(link.Client);
        }
        if (link.Backend >= 0) {
            ::close(link.Backend);
        }
    }

    void AcceptLoop() {
        for (;;) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (stopping_) {
                    return;
                }
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                return;
            }
            // A connection can be accepted just as the stop begins; it never became a link, so it
            // is closed here.
            if (stopping_) {
                ::close(client);
                return;
            }
            // Without this the single bytes of a dribbled answer could be held back and sent
            // together.
            const int on = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            // Finished links are joined here, so that a long run keeps few threads.
            for (auto it = links_.begin(); it != links_.end();) {
                if (it->Done) {
                    Join(*it);
                    it = links_.erase(it);
                } else {
                    ++it;
                }
            }
            // The thread keeps a reference to its link. That holds because a std::list does not
            // move its elements when others are added or erased.
            Link& link = links_.emplace_back();
            link.Client = client;
            link.Inbound = std::thread([this, &link] { Relay(link); });
        }
    }

    // Runs before the answer is chosen, so a chooser that looks at Requests() finds its own
    // request there, and a waiting test wakes before the client is answered.
    void Record(const std::string& head) {
        std::lock_guard lock(mutex_);
        requests_.push_back(head);
        ++requestCount_;
        while (requests_.size() > kKeptRequests) {
            requests_.pop_front();
        }
        recorded_.notify_all();
    }

    FeedAnswer Choose(const std::string& head) {
        // The chooser is copied under the lock and called outside it, so it may call the server's
        // own methods without a deadlock. Links call it at the same time, so whatever it captures
        // by reference needs its own locking.
        Chooser chooser;
        {
            std::lock_guard lock(mutex_);
            chooser = chooser_;
        }
        return chooser ? chooser(head) : FeedAnswer::Status(404, "no answer chosen");
    }

    // Reads request heads from the client; raw answers are written here, the others go to
    // the backend tagged with the answer chosen for them.
    void Relay(Link& link) {
        std::string buffer;
        char chunk[16384];
        for (;;) {
            std::size_t end;
            while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
                const ssize_t n = Receive(link.Client, chunk, sizeof chunk);
                if (n <= 0 || buffer.size() > kMaxHead) {
                    Finish(link);
                    return;
                }
                buffer.append(chunk, static_cast<std::size_t>(n));
            }
            const std::string head = buffer.substr(0, end + 4);
            // What follows the head stays in the buffer: a client may send its next request before
            // the answer to this one.
            buffer.erase(0, end + 4);
            Record(head);
            FeedAnswer answer = Choose(head);
            if (answer.Verbatim) {
                // The backend's earlier answers on this connection go out first.
                StopBackend(link);
                AnswerRaw(link, answer);
                // A raw answer ends the connection, so requests still in the buffer are dropped.
                Finish(link);
                return;
            }
            std::uint64_t id;
            {
                std::lock_guard lock(mutex_);
                // Numbers start at 1, so the 0 that strtoull gives for text without digits never
                // matches an entry.
                id = ++lastAnswerId_;
                // Must be stored before the tagged request is sent, or the backend could look for
                // the answer before it is there.
                answers_.emplace(id, std::move(answer));
            }
            // The backend connection is opened at the first request that needs it and reused for
            // later ones on this link, so answers keep the order of the requests.
            if (link.Backend < 0 && !OpenBackend(link)) {
                Finish(link);
                return;
            }
            // end + 2 keeps the line break after the last header and drops the blank line, which
            // is added again after the tag: "Host: a\r\n\r\n" becomes "Host: a\r\nX-Feed-Answer:
            // 7\r\n\r\n".
            const std::string tagged =
                head.substr(0, end + 2) + kAnswerHeader + ": " + std::to_string(id) + "\r\n\r\n";
            if (!SendAll(link.Backend, tagged)) {
                Finish(link);
                return;
            }
        }
    }

    bool OpenBackend(Link& link) {
        const int fd = ConnectLoopback(backendPort_);
        if (fd < 0) {
            return false;
        }
        {
            std::lock_guard lock(link.Mutex);
            link.Backend = fd;
        }
        // Covers a stop that ran ShutdownAll() before Backend was set. The flag is raised before
        // ShutdownAll(), so either that call sees the descriptor or this test sees the flag.
        if (stopping_) {
            ::shutdown(fd, SHUT_RDWR);
        }
        link.Outbound = std::thread([&link] {
            char chunk[16384];
            for (;;) {
                const ssize_t n = Receive(link.Backend, chunk, sizeof chunk);
                // The test of n comes first, so a negative result never reaches the cast to a
                // size.
                if (n <= 0 ||
                    !SendAll(link.Client, std::string(chunk, static_cast<std::size_t>(n)))) {
                    break;
                }
            }
            // When the backend closed by itself the client is told that no more will come. When
            // the relay stopped it, a raw answer may still follow, so the client's side must stay
            // open.
            if (!link.BackendStopped) {
                ::shutdown(link.Client, SHUT_WR);
            }
        });
        return true;
    }

    void AnswerRaw(Link& link, const FeedAnswer& answer) {
        if (answer.Ending == FeedAnswer::End::Dribble) {
            // Ends early when the client hangs up or the server stops (the send fails).
            for (const char byte : answer.Body) {
                // The flag is read before each byte, so a stop waits for about one gap at most.
                // The sleep follows each byte, the last one too: 5 bytes with a gap of 100 ms take
                // 500 ms until the close.
                if (stopping_ || !SendAll(link.Client, std::string(1, byte))) {
                    return;
                }
                std::this_thread::sleep_for(answer.Gap);
            }
            ::shutdown(link.Client, SHUT_WR);
            return;
        }
        SendAll(link.Client, answer.Body);
        switch (answer.Ending) {
        case FeedAnswer::End::Dribble:
            break;
        case FeedAnswer::End::Endless:
            // An empty piece would send nothing and never fail, so the loop would spin until the
            // stop; it is left at once instead.
            while (!stopping_ && !answer.Piece.empty() && SendAll(link.Client, answer.Piece)) {
                // Added once a piece is fully sent; the part of a piece that went out before a
                // failure is not counted.
                endlessBytes_ += answer.Piece.size();
            }
            break;
        // Closes the sending direction: the client reads the end after the body. The descriptor
        // itself is closed later, in Join().
        case FeedAnswer::End::Close:
            ::shutdown(link.Client, SHUT_WR);
            break;
        case FeedAnswer::End::Reset: {
            // A zero linger time turns the close into a reset.
            const linger reset{1, 0};
            ::setsockopt(link.Client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            // Close and reset to -1 form one step under the lock. Otherwise ShutdownAll() could
            // act on a number that already belongs to another socket, and Join() would close it a
            // second time.
            std::lock_guard lock(link.Mutex);
            ::close(link.Client);
            link.Client = -1;
            break;
        }
        case FeedAnswer::End::Stall: {
            // Silent until the client hangs up or the server stops.
            char chunk[4096];
            // Reads and discards, so the loop ends at the client's hang-up or when ShutdownAll()
            // wakes the recv.
            while (Receive(link.Client, chunk, sizeof chunk) > 0) {
            }
            break;
        }
        }
    }

    static void StopBackend(Link& link) {
        // The flag has to be set before the shutdown: Outbound reads it as soon as the backend's
        // side ends. Only the sending direction is closed, so answers under way still reach the
        // client before the join returns.
        link.BackendStopped = true;
        if (link.Backend >= 0) {
            ::shutdown(link.Backend, SHUT_WR);
        }
        if (link.Outbound.joinable()) {
            link.Outbound.join();
        }
    }

    static void Finish(Link& link) {
        StopBackend(link);
        // Comes last, so that the accept thread's join on a finished link waits just for the
        // thread to return.
        link.Done = true;
    }

    void Answer(const httplib::Request& request, httplib::Response& response) {
        std::optional<FeedAnswer> answer;
        {
            std::lock_guard lock(mutex_);
            const std::string tag = request.get_header_value(kAnswerHeader, 0);
            // The entry is taken out on first use, so each stored answer serves one request; a
            // number that is not in the map gets a 500.
            const auto it = answers_.find(std::strtoull(tag.c_str(), nullptr, 10));
            if (it != answers_.end()) {
                answer = std::move(it->second);
                answers_.erase(it);
            }
        }
        if (!answer) {
            response.status = 500;
            return;
        }
        if (!answer->Location.empty()) {
            response.set_redirect(answer->Location, answer->Code);
            return;
        }
        response.status = answer->Code;
        if (answer->DeclareLength) {
            response.set_content(answer->Body, "text/xml");
            return;
        }
        // The provider runs after this handler has returned, so it shares ownership of the body
        // and cannot refer to the local answer.
        auto body = std::make_shared<std::string>(std::move(answer->Body));
        response.set_chunked_content_provider("text/xml",
                                              [body](std::size_t, httplib::DataSink& sink) {
                                                  // In chunked encoding a chunk of size zero marks the
                                                  // end, so an empty body skips the write and leaves
                                                  // the ending to done().
                                                  if (!body->empty()) {
                                                      sink.write(body->data(), body->size());
                                                  }
                                                  sink.done();
                                                  return true;
                                              });
    }

    httplib::Server backend_;
    int backendPort_ = -1;
    std::thread backendThread_;
    int listener_ = -1;
    int port_ = -1;
    std::thread acceptThread_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> endlessBytes_{0};
    std::list<Link> links_; // touched by the accept thread, and by Stop after it ended

    // Guards the chooser, the recorded heads and their count, and the numbered answers. It is
    // taken by test threads, relay threads and backend threads.
    mutable std::mutex mutex_;
    mutable std::condition_variable recorded_;
    Chooser chooser_;
    std::deque<std::string> requests_;
    std::size_t requestCount_ = 0;
    std::uint64_t lastAnswerId_ = 0;
    std::map<std::uint64_t, FeedAnswer> answers_;
};

FeedServer::FeedServer() : impl_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr needs the complete Impl to delete it.
FeedServer::~FeedServer() = default;

int FeedServer::Port() const {
    return impl_->Port();
}

std::string FeedServer::Address() const {
    return "127.0.0.1:" + std::to_string(Port());
}

void FeedServer::Serve(FeedAnswer answer) {
    // Wraps the answer in a chooser that returns a fresh copy for each request, since the relay
    // moves its answer into the map.
    impl_->Serve([answer = std::move(answer)](const std::string&) { return answer; });
}

void FeedServer::Serve(Chooser chooser) {
    impl_->Serve(std::move(chooser));
}

std::vector<std::string> FeedServer::Requests() const {
    return impl_->Requests();
}

std::size_t FeedServer::RequestCount() const {
    return impl_->RequestCount();
}

bool FeedServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    return impl_->WaitForRequests(count, timeout);
}

void FeedServer::ClearRequests() {
    impl_->ClearRequests();
}

void FeedServer::WarmUp() {
    const int fd = ConnectLoopback(Port());
    if (fd < 0) {
        throw std::runtime_error("feed server: cannot reach itself");
    }
    // HTTP/1.0 without keep-alive makes the backend close after its answer; that close travels
    // back through the relay and ends the read loop below.
    const std::string request = "GET /warm-up HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    SendAll(fd, request);
    char buffer[512];
    while (Receive(fd, buffer, sizeof buffer) > 0) {
    }
    ::close(fd);
    // Safe to reset now: the head was recorded before the answer went out, so this request cannot
    // be counted later.
    impl_->Forget();
}

std::uint64_t FeedServer::EndlessBytesSent() const {
    return impl_->EndlessBytesSent();
}

} // namespace nimbora::test
