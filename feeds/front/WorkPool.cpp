#include "feeds/front/WorkPool.h"

#include <algorithm>

namespace nimbora::feeds {

WorkPool::WorkPool(int threads, std::size_t maxWaiting) : maxWaiting_(maxWaiting) {
    for (int i = 0; i < std::max(1, threads); ++i) {
        threads_.emplace_back(&WorkPool::Work, this);
    }
}

WorkPool::~WorkPool() {
    Stop();
}

bool WorkPool::Submit(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || waiting_.size() >= maxWaiting_) {
            return false;
        }
        waiting_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

void WorkPool::Stop() {
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(waiting_);
    }
    wake_.notify_all();
    for (Job& job : dropped) {
        job.Drop();
    }
    for (std::thread& thread : threads_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
}

void WorkPool::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
            if (waiting_.empty()) {
                return;
            }
            job = std::move(waiting_.front());
            waiting_.pop_front();
        }
        job.Run();
    }
}

} // namespace nimbora::feeds
