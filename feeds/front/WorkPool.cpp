/*
 * Runs jobs on a fixed set of threads that take them oldest first from one bounded queue. mutex_
 * guards the queue, stopping_ and running_; wake_ tells the workers of a job or a stop, idle_
 * tells Stop that no job runs.
 */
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

bool WorkPool::Stop(std::chrono::milliseconds grace) {
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(waiting_);
    }
    wake_.notify_all();
    for (Job& job : dropped) {
        // Called without the lock, so a Drop that calls Submit gets false instead of a deadlock.
        job.Drop();
    }
    bool finished = false;
    {
        std::unique_lock lock(mutex_);
        finished = idle_.wait_for(lock, grace, [&] { return running_ == 0; });
    }
    for (std::thread& thread : threads_) {
        // A second Stop, such as the destructor's, finds the threads already joined or detached.
        if (!thread.joinable()) {
            continue;
        }
        if (finished) {
            thread.join();
        } else {
            thread.detach();
        }
    }
    return finished;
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
            // Counted under the lock that took the job, so Stop cannot miss a job between queue
            // and run.
            ++running_;
        }
        job.Run();
        std::lock_guard lock(mutex_);
        if (--running_ == 0) {
            idle_.notify_all();
        }
    }
}

} // namespace nimbora::feeds
