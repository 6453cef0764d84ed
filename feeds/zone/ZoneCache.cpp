#include "feeds/zone/ZoneCache.h"

#include <glib.h>
#include <list>
#include <mutex>
#include <unordered_map>

namespace nimbora::feeds {
namespace {

// Most recently asked first; the map points into the list, so a hit moves its entry to the
// front without a copy.
class ZoneCache {
public:
    std::shared_ptr<const OpenZone> Find(const std::string& name) {
        const std::lock_guard lock(mutex_);
        if (const auto it = index_.find(name); it != index_.end()) {
            order_.splice(order_.begin(), order_, it->second);
            return it->second->Zone;
        }
        // Opened under the lock: two threads asking for one new zone read its file once.
        GTimeZone* handle = g_time_zone_new_identifier(name.c_str());
        std::shared_ptr<const OpenZone> zone =
            handle == nullptr ? nullptr : std::make_shared<const OpenZone>(handle);
        order_.push_front({name, zone});
        index_[name] = order_.begin();
        if (order_.size() > kZoneCacheSize) {
            index_.erase(order_.back().Name);
            order_.pop_back();
        }
        return zone;
    }

    std::size_t Size() {
        const std::lock_guard lock(mutex_);
        return order_.size();
    }

private:
    struct Entry {
        std::string Name;
        std::shared_ptr<const OpenZone> Zone;
    };
    std::mutex mutex_;
    std::list<Entry> order_;
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

ZoneCache& TheCache() {
    static ZoneCache cache;
    return cache;
}

} // namespace

OpenZone::~OpenZone() {
    g_time_zone_unref(handle_);
}

std::shared_ptr<const OpenZone> ZoneNamed(const std::string& name) {
    return TheCache().Find(name);
}

std::size_t ZonesHeld() {
    return TheCache().Size();
}

} // namespace nimbora::feeds
