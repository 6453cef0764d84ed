#pragma once
// One HTTP/1.1 exchange on a connected socket, bounded: the request head is read within a
// deadline and a size limit (request line, whole head, number of headers), then one answer
// is written and the connection closes. Requests carry no body here. Any thread; each call
// works on its own socket.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbora::feeds {

struct HttpRequest {
    std::string Method;
    std::string Target;
    std::vector<std::pair<std::string, std::string>> Headers; // names in lower case

    // The first header of the name (lower case), or empty.
    std::string Header(std::string_view name) const;
};

struct HttpResponse {
    int Status = 200;
    std::string ContentType = "text/plain; charset=utf-8";
    std::string Body;
};

struct HeadLimits {
    std::size_t MaxLine = 8 * 1024;  // the request line
    std::size_t MaxHead = 16 * 1024; // request line and headers
    std::size_t MaxHeaders = 64;
    std::chrono::milliseconds Deadline{10000}; // for the whole head
};

struct ReadHead {
    HttpRequest Request;
    // 0 when the request was read; else the status to answer (400, 408, 414, 431), or -1
    // when the client closed before a request.
    int Error = 0;
};

// Parses a whole head (request line and headers, up to and without the empty line).
ReadHead ParseRequestHead(std::string_view head, const HeadLimits& limits = {});

// Reads the head from the socket.
ReadHead ReadRequestHead(int socket, const HeadLimits& limits = {});

// Writes the answer (without its body for HEAD) with Connection: close; false when the
// client did not take it within the deadline.
bool WriteResponse(int socket, const HttpResponse& response, bool headOnly,
                   std::chrono::milliseconds deadline = std::chrono::milliseconds(10000));

// The reason phrase of a status.
const char* ReasonPhrase(int status);

} // namespace nimbora::feeds
