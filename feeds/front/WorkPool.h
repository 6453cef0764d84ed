#pragma once
// The few threads that make the answers which may wait on a provider or a disk, so that
// the server's event thread never does: a fixed set of threads and a bounded queue. Submit
// from any thread; Stop (and the destructor) from the thread that made the pool.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nimbora::feeds {

class WorkPool {
public:
    struct Job {
        std::function<void()> Run;
        std::function<void()> Drop; // instead of Run when the pool stops before it began
    };

    WorkPool(int threads, std::size_t maxWaiting);
    ~WorkPool();
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;

    // False when the queue is full or the pool stops: the job is not taken.
    bool Submit(Job job);

    // Drops the jobs that wait and waits for those that run, up to the grace time; false
    // when some still run then (their threads are left to the process's end).
    bool Stop(std::chrono::milliseconds grace = std::chrono::hours(1));

private:
    void Work();

    std::size_t maxWaiting_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> waiting_;
    bool stopping_ = false;
    int running_ = 0;
    std::condition_variable idle_;
    std::vector<std::thread> threads_;
};

} // namespace nimbora::feeds
