/*
 * Makes the validators of an answer and checks a conditional request against them. MarkCacheable
 * sets the tag and date that IsNotModified later compares, and NotModifiedAnswer carries them over
 * into the 304.
 */
#include "feeds/front/HttpCaching.h"

#include "base/text/Blanks.h"
#include "feeds/http/HttpDate.h"

#include <cstdio>
#include <ctime>

namespace nimbora::feeds {
namespace {

// Weak comparison: W/"x" and "x" are the same tag.
std::string_view Opaque(std::string_view tag) {
    tag = text::TrimBlanks(tag);
    if (tag.starts_with("W/")) {
        tag.remove_prefix(2);
    }
    return tag;
}

bool TagListNames(std::string_view list, std::string_view tag) {
    if (text::TrimBlanks(list) == "*") {
        return true;
    }
    // Tags hold no commas, so the list splits at them.
    while (!list.empty()) {
        // For the list W/"a", "b" the first round compares "a" and the second "b", blanks and weak
        // marks removed.
        const std::size_t comma = list.find(',');
        if (Opaque(list.substr(0, comma)) == Opaque(tag)) {
            return true;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        list.remove_prefix(comma + 1);
    }
    return false;
}

} // namespace

std::string EntityTag(std::string_view body) {
    std::uint64_t hash = 1469598103934665603ull; // FNV-1a, 64 bits
    for (unsigned char c : body) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    char text[24];
    // Zero padding gives each tag 16 digits; with two quotes and the ending null that is 19 of the
    // 24 bytes.
    std::snprintf(text, sizeof text, "\"%016llx\"", static_cast<unsigned long long>(hash));
    return text;
}

void MarkCacheable(HttpResponse& response, std::int64_t madeAt, std::int64_t freshUntil) {
    // The tag is a hash of the body, so the body must be final before this call.
    response.Headers.emplace_back("ETag", EntityTag(response.Body));
    response.Headers.emplace_back("Last-Modified", HttpDate(madeAt));
    response.Headers.emplace_back("Vary", "Accept-Language");
    response.FreshUntil = freshUntil;
}

bool IsNotModified(const HttpRequest& request, const HttpResponse& response) {
    if ((request.Method != "GET" && request.Method != "HEAD") || response.Status != 200) {
        return false;
    }
    const std::string tag = response.Header("etag");
    for (const auto& [name, value] : request.Headers) {
        if (name == "if-none-match") {
            // If-None-Match settles the matter even when no tag matches; the date is then not
            // consulted.
            return !tag.empty() && TagListNames(value, tag);
        }
    }
    const std::optional<std::int64_t> since = ReadHttpDate(request.Header("if-modified-since"));
    const std::optional<std::int64_t> modified = ReadHttpDate(response.Header("last-modified"));
    // Equal dates count as unchanged, because a cache sends back the very Last-Modified it was
    // given. If either date is missing, the full answer is sent.
    return since && modified && *modified <= *since;
}

HttpResponse NotModifiedAnswer(const HttpResponse& response) {
    HttpResponse answer;
    answer.Status = 304;
    answer.ContentType.clear();
    answer.Headers = response.Headers;
    answer.FreshUntil = response.FreshUntil;
    return answer;
}

} // namespace nimbora::feeds
