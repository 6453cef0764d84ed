// Requests to the feed service as a client sends them, any bytes: the head is read from a
// socket within its limits and deadline, and a request that reads is answered by the
// service's routes on the sample feeds. Nothing hangs or reads out of bounds; what is read
// stays within the limits; a feed address gets its feed or 404, anything else an answer of
// the service's few kinds.

#include "feeds/front/FeedFront.h"
#include "feeds/front/FeedPath.h"
#include "feeds/front/HttpExchange.h"
#include "feeds/front/SamplesSource.h"

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

nimbora::feeds::SamplesSource* source = nullptr;
nimbora::feeds::FeedFront* front = nullptr;

void Check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "request fuzzer: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace nimbora::feeds;
    source = new SamplesSource(NIMBORA_SAMPLES_DIR);
    // A fixed time: 18 December 2026, noon UTC.
    front = new FeedFront(*source, [] { return std::int64_t{1797595200}; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nimbora::feeds;
    int ends[2];
    Check(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0, "no socket pair");
    int buffer = 1 << 20;
    ::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(ends[0], data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) {
            break; // the rest does not fit the socket's buffer: a client that stops sending
        }
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(ends[0], SHUT_WR);

    HeadLimits limits;
    limits.Deadline = std::chrono::milliseconds(2000);
    const ReadHead head = ReadRequestHead(ends[1], limits);
    ::close(ends[0]);
    ::close(ends[1]);
    if (head.Error != 0) {
        Check(head.Error == -1 || head.Error == 400 || head.Error == 408 || head.Error == 414 ||
                  head.Error == 431 || head.Error == 501 || head.Error == 505,
              "an unknown refusal");
        return 0;
    }
    const HttpRequest& request = head.Request;
    Check(!request.Method.empty() && request.Target.size() <= limits.MaxLine,
          "a request line beyond its limit");
    Check(request.Headers.size() <= limits.MaxHeaders, "more headers than the limit");
    for (const auto& [name, value] : request.Headers) {
        for (const char c : name) {
            Check(!std::isupper(static_cast<unsigned char>(c)), "a header name not in lower case");
        }
    }

    const HttpResponse answer = front->Answer(request);
    const FeedTown town = FeedTownOfPath(TargetPath(request.Target));
    Check(!answer.ContentType.empty() && ReasonPhrase(answer.Status) != nullptr,
          "an answer without its kind");
    if ((request.Method == "GET" || request.Method == "HEAD") && town.IsFeed && town.Id > 0) {
        Check(answer.Status == 200 || answer.Status == 404, "a feed request answered otherwise");
        Check(answer.Status != 200 || answer.Body.starts_with("<?xml"), "a feed that is no feed");
    } else {
        Check(answer.Status == 200 || answer.Status == 404 || answer.Status == 405,
              "an answer of an unknown kind");
    }
    return 0;
}
