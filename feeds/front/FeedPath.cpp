/*
 * Splits a request target into path and query, and reads a town id out of a feed path.
 * FeedTownOfPath expects a path without its query, so callers pass it the result of TargetPath.
 */
#include "feeds/front/FeedPath.h"

namespace nimbora::feeds {

std::string TargetPath(std::string_view target) {
    std::string_view path = target;
    const std::size_t scheme = target.find("://");
    if (scheme != std::string_view::npos && target.find('/') > scheme) {
        const std::size_t slash = target.find('/', scheme + 3);
        path = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
    }
    const std::size_t query = path.find_first_of("?#");
    if (query != std::string_view::npos) {
        path = path.substr(0, query);
    }
    return std::string(path);
}

std::string_view TargetQuery(std::string_view target) {
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos) {
        return {};
    }
    const std::string_view query = target.substr(mark + 1);
    return query.substr(0, query.find('#'));
}

FeedTown FeedTownOfPath(std::string_view path) {
    constexpr std::string_view prefix = "/xml/";
    constexpr std::string_view suffix = "_1.xml";
    FeedTown town;
    // The size test asks for at least one digit between prefix and suffix.
    if (!path.starts_with(prefix) || !path.ends_with(suffix) ||
        path.size() <= prefix.size() + suffix.size()) {
        return town;
    }
    const std::string_view digits =
        path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return town;
        }
    }
    // Set before the id is read, so an id that is too large still counts as a feed path, with Id
    // 0.
    town.IsFeed = true;
    std::int64_t id = 0;
    for (char c : digits) {
        id = id * 10 + (c - '0');
        // Checked after each digit, so id stays far below the limit of 64 bits however many digits
        // follow.
        if (id > 2147483647) {
            return town; // more than the plug-in's town id holds
        }
    }
    town.Id = id;
    return town;
}

} // namespace nimbora::feeds
