#include "feeds/directory/RefreshAhead.h"

#include <algorithm>
#include <chrono>

namespace nimbora::feeds {
namespace {

constexpr std::size_t kMaxPlans = 4096;

std::int64_t WallSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

RefreshAhead::RefreshAhead(Refresh refresh)
    : refresh_(std::move(refresh)), random_(std::random_device{}()), thread_([this] { Run(); }) {}

RefreshAhead::~RefreshAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void RefreshAhead::Plan(const TownInfo& town, std::int64_t fetchedAt, std::int64_t staleAt,
                        std::int64_t freshSeconds, std::int64_t notBefore) {
    if (notBefore != 0 && notBefore <= fetchedAt) {
        // Expired as it came: a refresh could not make it fresh for longer, it would only
        // call the provider again at once, beside the next request's own call.
        return;
    }
    std::lock_guard lock(mutex_);
    if (plans_.contains(town.Id) || (plans_.size() >= kMaxPlans)) {
        return; // one plan a town; a flood of towns does not grow the list
    }
    const std::int64_t window = std::clamp<std::int64_t>(freshSeconds / 6, 1, 300);
    const std::int64_t spread = std::uniform_int_distribution<std::int64_t>(0, window - 1)(random_);
    const std::int64_t at = notBefore != 0 ? notBefore + spread : staleAt - window + spread;
    plans_[town.Id] = {at, fetchedAt, town};
    wake_.notify_all();
}

void RefreshAhead::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (plans_.empty()) {
            wake_.wait(lock);
            continue;
        }
        const auto next =
            std::min_element(plans_.begin(), plans_.end(), [](const auto& a, const auto& b) {
                return a.second.At < b.second.At;
            });
        const std::int64_t wait = next->second.At - WallSeconds();
        if (wait > 0) {
            // Woken early by a new plan or the stop; a long wait is cut so that a clock
            // change is noticed within a minute.
            wake_.wait_for(lock, std::chrono::seconds(std::min<std::int64_t>(wait, 60)));
            continue;
        }
        const Planned plan = next->second;
        plans_.erase(next);
        lock.unlock();
        refresh_(plan.Town, plan.FetchedAt);
        lock.lock();
    }
}

} // namespace nimbora::feeds
