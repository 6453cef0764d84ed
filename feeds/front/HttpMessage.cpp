/*
 * Looks headers up by name, in order, so the first of several with one name wins, and builds short
 * text answers.
 */
#include "feeds/front/HttpMessage.h"

#include <strings.h>

namespace nimbora::feeds {

std::string HttpRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : Headers) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

std::string HttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : Headers) {
        // Sizes are compared first because strncasecmp sees only name.size() characters: "ETag"
        // would match "ETag-Old".
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) {
            return value;
        }
    }
    return {};
}

HttpResponse TextAnswer(int status, std::string body) {
    HttpResponse response;
    response.Status = status;
    response.Body = std::move(body);
    return response;
}

} // namespace nimbora::feeds
