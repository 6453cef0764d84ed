#pragma once
// A request as the routes see it and the answer they give, free of any transport: the HTTP
// server fills the one and sends the other. Plain values: any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbora::feeds {

struct HttpRequest {
    std::string Method;
    std::string Target; // as the request line has it: a path, or an absolute address
    std::vector<std::pair<std::string, std::string>> Headers; // names in lower case

    // The first header of the name (lower case), or empty.
    std::string Header(std::string_view name) const;
};

struct HttpResponse {
    int Status = 200;
    std::string ContentType = "text/plain; charset=utf-8";
    std::string Body;
    // Further headers (ETag, Last-Modified, Vary, ...).
    std::vector<std::pair<std::string, std::string>> Headers;
    // Seconds since 1970 UTC until which a cache may keep a good answer (its max-age is what
    // is left of it when it is sent); 0, or an error status, sends "no-store".
    std::int64_t FreshUntil = 0;

    // The first header of the name (compared without case), or empty.
    std::string Header(std::string_view name) const;
};

// A short plain-text answer, never kept by a cache.
HttpResponse TextAnswer(int status, std::string body);

} // namespace nimbora::feeds
