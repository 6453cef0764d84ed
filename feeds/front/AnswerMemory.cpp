/*
 * Keeps responses by key until their time runs out, within a byte budget. Find and Keep share the
 * map under one mutex, and bytes_ must equal the summed SizeOf of the entries.
 */
#include "feeds/front/AnswerMemory.h"

namespace nimbora::feeds {
namespace {

std::size_t SizeOf(const std::string& key, const HttpResponse& response) {
    std::size_t size = key.size() + response.Body.size() + response.ContentType.size() + 64;
    for (const auto& [name, value] : response.Headers) {
        size += name.size() + value.size() + 16;
    }
    return size;
}

} // namespace

AnswerMemory::AnswerMemory(std::size_t maxBytes) : maxBytes_(maxBytes) {}

SharedResponse AnswerMemory::Find(const std::string& key, std::int64_t now) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(key);
    // An entry has expired once now reaches Until. It stays in the map until Keep replaces or
    // removes it.
    if (it == entries_.end() || now >= it->second.Until) {
        return nullptr;
    }
    return it->second.Response;
}

void AnswerMemory::Keep(const std::string& key, SharedResponse response, std::int64_t now,
                        std::int64_t until) {
    const std::size_t size = SizeOf(key, *response);
    if (size > maxBytes_ / 4) {
        return; // one answer never takes the room of many
    }
    std::lock_guard lock(mutex_);
    // Removed first, so that a replaced answer's bytes are not counted twice.
    if (const auto it = entries_.find(key); it != entries_.end()) {
        bytes_ -= SizeOf(key, *it->second.Response);
        entries_.erase(it);
    }
    if (bytes_ + size > maxBytes_) {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->second.Until <= now) {
                bytes_ -= SizeOf(it->first, *it->second.Response);
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        // If dropping expired entries frees too little, everything goes; the new answer then fits,
        // being at most a quarter of the budget.
        if (bytes_ + size > maxBytes_) {
            entries_.clear();
            bytes_ = 0;
        }
    }
    bytes_ += size;
    entries_[key] = Entry{std::move(response), until};
}

} // namespace nimbora::feeds
