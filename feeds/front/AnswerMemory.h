#pragma once
// Answers made once and served from memory until they may change: a feed until its forecast
// ages or the quarter hour ends (the feed's current period starts at a local hour, and every
// zone's hours start at a quarter hour of UTC), a page until its minute ends. Bounded by
// bytes: when full, the answers that no longer hold go first, then all. Any thread.

#include "feeds/front/HttpMessage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace nimbora::feeds {

using SharedResponse = std::shared_ptr<const HttpResponse>;

class AnswerMemory {
public:
    explicit AnswerMemory(std::size_t maxBytes = 32 * 1024 * 1024);

    // The answer kept under the key, while now (seconds since 1970 UTC) is before the end
    // it was kept with; else null.
    SharedResponse Find(const std::string& key, std::int64_t now);

    // Keeps the answer until `until`; now tells which kept ones no longer hold.
    void Keep(const std::string& key, SharedResponse response, std::int64_t now,
              std::int64_t until);

private:
    struct Entry {
        SharedResponse Response;
        std::int64_t Until = 0;
    };

    std::size_t maxBytes_;
    std::mutex mutex_;
    std::size_t bytes_ = 0;
    std::unordered_map<std::string, Entry> entries_;
};

} // namespace nimbora::feeds
