/*
 * Reads one request head from a socket and writes one response to it, each within a single
 * deadline. ReadRequestHead collects bytes until HeadEnd finds the empty line, then hands the head
 * to ParseRequestHead, which works on text alone and reports problems as an HTTP status in Error.
 * Reading and writing both wait in poll and then use calls that do not block, so a slow client
 * cannot hold the thread past the deadline.
 */
#include "feeds/front/HttpExchange.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace nimbora::feeds {
namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as "wait forever"; once the time is up, 0
// makes it return at once.
int MillisecondsLeft(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// The characters HTTP allows in a method or header name: no blanks, control characters, separators
// or bytes above 126.
bool IsToken(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (unsigned char c : text) {
        if (c <= 32 || c >= 127 ||
            std::string_view("()<>@,;:\\\"/[]?={}").find(c) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// Where the head ends (the position after its empty line), or npos.
std::size_t HeadEnd(std::string_view data, std::size_t& headLength) {
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (data[i] != '\n') {
            continue;
        }
        // Lines may end in a bare newline or in CR LF. headLength takes in the newline of the last
        // line but not the empty line: for "GET / HTTP/1.0\r\n\r\n" it is 16, and the position
        // returned is 18.
        if (i + 1 < data.size() && data[i + 1] == '\n') {
            headLength = i + 1;
            return i + 2;
        }
        if (i + 2 < data.size() && data[i + 1] == '\r' && data[i + 2] == '\n') {
            headLength = i + 1;
            return i + 3;
        }
    }
    return std::string_view::npos;
}

} // namespace

// Names are stored in lower case, so ask in lower case. The first of several equal headers wins,
// and a missing one looks the same as an empty one.
std::string HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : Headers) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

const char* ReasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 414:
        return "URI Too Long";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Unknown";
    }
}

ReadHead ParseRequestHead(std::string_view head, const HeadLimits& limits) {
    ReadHead result;
    std::size_t lineEnd = head.find('\n');
    std::string_view line = Trim(head.substr(0, lineEnd));
    if (line.size() > limits.MaxLine) {
        result.Error = 414;
        return result;
    }
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    // Exactly two spaces are allowed: "GET / HTTP/1.1" has them at 3 and 5, and a third one means
    // a malformed line.
    if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos) {
        result.Error = 400;
        return result;
    }
    result.Request.Method = std::string(line.substr(0, first));
    result.Request.Target = std::string(line.substr(first + 1, second - first - 1));
    const std::string_view version = line.substr(second + 1);
    if (!IsToken(result.Request.Method) || result.Request.Target.empty() ||
        (version != "HTTP/1.1" && version != "HTTP/1.0")) {
        result.Error = 400;
        return result;
    }
    // Only visible ASCII passes, so later code that searches the target for "/", "?" or "#" meets
    // no control characters or raw bytes above 126.
    for (unsigned char c : result.Request.Target) {
        if (c <= 32 || c >= 127) {
            result.Error = 400;
            return result;
        }
    }
    while (lineEnd != std::string_view::npos && lineEnd + 1 < head.size()) {
        const std::size_t start = lineEnd + 1;
        lineEnd = head.find('\n', start);
        // On a last line without a newline lineEnd is npos; the length is then huge and substr
        // cuts it to what is left.
        const std::string_view header = Trim(head.substr(start, lineEnd - start));
        if (header.empty()) {
            break;
        }
        const std::size_t colon = header.find(':');
        // A blank between name and colon also fails here, since a token holds none.
        if (colon == std::string_view::npos || !IsToken(header.substr(0, colon))) {
            result.Error = 400;
            return result;
        }
        // Tested before adding, so exactly MaxHeaders are accepted and the next one gives 431.
        if (result.Request.Headers.size() >= limits.MaxHeaders) {
            result.Error = 431;
            return result;
        }
        std::string name(header.substr(0, colon));
        // Lower case here is what lets Header and the Host check compare names with plain
        // equality. Repeated headers are all kept, in their order.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        result.Request.Headers.emplace_back(std::move(name),
                                            std::string(Trim(header.substr(colon + 1))));
    }
    return result;
}

ReadHead ReadRequestHead(int socket, const HeadLimits& limits) {
    // Fixed once for the whole head: a client that sends one byte at a time gains no extra time
    // with each byte.
    const Clock::time_point end = Clock::now() + limits.Deadline;
    std::string data;
    char buffer[4096];
    for (;;) {
        std::size_t headLength = 0;
        // The search starts again from the first byte after each read, so an empty line split
        // between two reads is still found.
        if (HeadEnd(data, headLength) != std::string::npos) {
            return ParseRequestHead(std::string_view(data).substr(0, headLength), limits);
        }
        const std::size_t lineEnd = data.find('\n');
        // Stops an overlong request line early, with room for its line ending: if MaxLine is 100,
        // a newline at index 101 (100 characters and a CR) passes and one at 102 does not.
        if (lineEnd == std::string::npos ? data.size() > limits.MaxLine + 2
                                         : lineEnd > limits.MaxLine + 1) {
            ReadHead tooLong;
            tooLong.Error = 414;
            return tooLong;
        }
        if (data.size() > limits.MaxHead) {
            ReadHead tooLarge;
            tooLarge.Error = 431;
            return tooLarge;
        }
        pollfd wait{socket, POLLIN, 0};
        const int ready = poll(&wait, 1, MillisecondsLeft(end));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            ReadHead late;
            // -1 means that nothing arrived at all, which sets an idle connection apart from a
            // head that was begun and not finished in time.
            late.Error = data.empty() ? -1 : 408;
            return late;
        }
        // Readiness from poll is only a hint; without MSG_DONTWAIT a false one could block here
        // beyond the deadline.
        const ssize_t n = recv(socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            continue;
        }
        if (n <= 0) {
            ReadHead closed;
            // The peer closed or the connection failed: in the middle of a head that is a bad
            // request, before its first byte there is nothing to answer.
            closed.Error = data.empty() ? -1 : 400;
            return closed;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
}

// Returns true once all bytes are handed to the socket, false on an error or when the deadline
// passes, in which case the client may have received a part.
bool WriteResponse(int socket, const HttpResponse& response, bool headOnly,
                   std::chrono::milliseconds deadline) {
    const Clock::time_point end = Clock::now() + deadline;
    std::string bytes = "HTTP/1.1 " + std::to_string(response.Status) + " " +
                        ReasonPhrase(response.Status) +
                        "\r\nContent-Type: " + response.ContentType +
                        "\r\nContent-Length: " + std::to_string(response.Body.size()) +
                        "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    // For HEAD the body is left out, while Content-Length above still gives the size that a GET
    // would return.
    if (!headOnly) {
        bytes += response.Body;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        pollfd wait{socket, POLLOUT, 0};
        const int ready = poll(&wait, 1, MillisecondsLeft(end));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE could
        // end the process.
        const ssize_t n =
            send(socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        // send may take only a part, so the next round continues from here.
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace nimbora::feeds
