#pragma once
// What a request names: a town's feed ("/xml/ID_1.xml", "/xml/0ID_1.xml", in a path or an
// absolute address as a proxy receives it, whatever the host), or another path. Pure
// functions: any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nimbora::feeds {

// The path of a request target: the target itself, or for an absolute address
// ("http://host/xml/1_1.xml") the part from the first "/" after the host; the query is cut.
std::string TargetPath(std::string_view target);
// The query of a request target: what follows its first "?" up to a "#", or empty.
std::string_view TargetQuery(std::string_view target);

struct FeedTown {
    bool IsFeed = false; // the path has the feed's form
    std::int64_t Id = 0; // 1 to 2147483647 when the id is one the plug-in can hold, else 0
};

// The feed's town of the path: "/xml/" digits "_1.xml", the digits read as decimal (the
// plug-in writes one "0" in front of ids below 10000).
FeedTown FeedTownOfPath(std::string_view path);

} // namespace nimbora::feeds
