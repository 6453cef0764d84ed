#pragma once
// Calls for the same key at once share one run of the work: the first caller runs it, the
// others wait for its value. Any thread.

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace nimbora::feeds {

template <typename Key, typename Value>
class SingleFlight {
public:
    // work must not throw.
    Value Run(const Key& key, const std::function<Value()>& work) {
        std::shared_ptr<Flight> flight;
        bool leader = false;
        {
            std::lock_guard lock(mutex_);
            auto [it, added] = flights_.try_emplace(key);
            if (added) {
                it->second = std::make_shared<Flight>();
                leader = true;
            }
            flight = it->second;
        }
        if (!leader) {
            std::unique_lock wait(flight->mutex);
            flight->done.wait(wait, [&] { return flight->value.has_value(); });
            return *flight->value;
        }
        Value value = work();
        {
            // Later callers start afresh; the work has stored what they would need.
            std::lock_guard lock(mutex_);
            flights_.erase(key);
        }
        {
            std::lock_guard lock(flight->mutex);
            flight->value = value;
        }
        flight->done.notify_all();
        return value;
    }

private:
    struct Flight {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Value> value;
    };
    std::mutex mutex_;
    std::map<Key, std::shared_ptr<Flight>> flights_;
};

} // namespace nimbora::feeds
