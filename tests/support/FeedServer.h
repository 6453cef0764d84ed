#pragma once
// A loopback feed server for tests: answers every request, plain or proxy-style (absolute
// address in the request line, any host), with the answer the test chose, and records the
// raw head of every request.
//
// Well-formed answers come from an HTTP server library; the raw answers (bodies cut short,
// resets, silence, garbage) are written as bytes by the recording front that sits before it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nimbora::test {

struct FeedAnswer {
    enum class End { Close, Reset, Stall, Dribble, Endless };

    // 200 with the body, with a Content-Length or, without one, chunked.
    static FeedAnswer Ok(std::string body, bool declareLength = true);
    static FeedAnswer Status(int status, std::string body);
    static FeedAnswer Redirect(std::string location); // 302
    // The bytes as they are; then the connection closes, is reset, or stays silent until
    // the client gives up.
    static FeedAnswer Raw(std::string bytes, End end = End::Close);
    // The bytes one at a time with gap between them, then a close: a server slow enough
    // to hold a client for long, yet never silent for long.
    static FeedAnswer Dribble(std::string bytes, std::chrono::milliseconds gap);
    // The head, then the piece again and again, as fast as the client takes it, until the
    // client hangs up or the server stops: an answer without an end.
    static FeedAnswer Endless(std::string head, std::string piece);

    bool Verbatim = false; // Body is sent as it is, head and all
    int Code = 200;
    std::string Body; // the raw bytes for a raw answer
    bool DeclareLength = true;
    std::string Location;
    End Ending = End::Close;
    std::chrono::milliseconds Gap{0};
    std::string Piece; // repeated by an endless answer
};

class FeedServer {
public:
    using Chooser = std::function<FeedAnswer(const std::string& requestHead)>;

    FeedServer(); // listens on an ephemeral port of 127.0.0.1; answers 404 until told
    ~FeedServer();
    FeedServer(const FeedServer&) = delete;
    FeedServer& operator=(const FeedServer&) = delete;

    int Port() const;
    std::string Address() const; // "127.0.0.1:port", for a proxy setting

    void Serve(FeedAnswer answer); // for every request from now on
    void Serve(Chooser chooser);   // called once per request, from the server's threads

    // Raw request heads (request line and headers, CR LF CR LF included), oldest first;
    // the most recent 1000 are kept.
    std::vector<std::string> Requests() const;
    std::size_t RequestCount() const; // all ever received
    // Waits until RequestCount() reaches count; false when timeout passed first.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    void ClearRequests();
    // Answers one request of its own and forgets it (the count starts from zero again):
    // afterwards every thread of the server runs, so that a test that counts the process's
    // threads counts none of them later.
    void WarmUp();
    // Bytes of endless answers written so far (a client that stops reading stops them).
    std::uint64_t EndlessBytesSent() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace nimbora::test
