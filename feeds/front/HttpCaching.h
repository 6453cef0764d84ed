#pragma once
// What lets a standard HTTP cache keep and share the service's answers: a validator for an
// answer (an entity tag of its bytes, the time it was made), the dates in HTTP's form, and
// the conditional requests that a cache or browser sends to ask whether its copy still
// holds. Pure functions: any thread.

#include "feeds/front/HttpMessage.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nimbora::feeds {

// A strong entity tag of the bytes, quoted: "\"0123456789abcdef\"".
std::string EntityTag(std::string_view body);

// Gives a good answer its validators and the Vary of an answer that depends on the
// language: ETag, Last-Modified (madeAt) and Vary: Accept-Language, and the time until
// which it holds.
void MarkCacheable(HttpResponse& response, std::int64_t madeAt, std::int64_t freshUntil);

// Whether a GET or HEAD may be answered 304 for this answer: If-None-Match names its
// entity tag (or "*"), or, without If-None-Match, If-Modified-Since is not before its
// Last-Modified. Only good answers (200) with validators count.
bool IsNotModified(const HttpRequest& request, const HttpResponse& response);

// The 304 for an answer: its validators, Vary and freshness, no body.
HttpResponse NotModifiedAnswer(const HttpResponse& response);

} // namespace nimbora::feeds
