// The count of worker threads while other threads end: a thread that ends during a look at
// the process's threads must not hide one that goes on running.

#include "shell/veskelex/WorkerWatch.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

// Threads that wait until they are let go.
class Waiting {
public:
    explicit Waiting(int count) {
        for (int i = 0; i < count; ++i) {
            threads_.emplace_back([this] {
                std::unique_lock lock(mutex_);
                released_.wait(lock, [this] { return done_; });
            });
        }
    }
    ~Waiting() { Release(); }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

    void Release() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        released_.notify_all();
        for (std::thread& thread : threads_) {
            if (thread.joinable()) {
                thread.join();
            }
        }
    }
    // Lets them go without waiting for their end.
    void Open() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        released_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool done_ = false;
    std::vector<std::thread> threads_;
};

// Waits a bounded number of looks for a count that a thread just joined may still hold for
// a moment (the kernel lists it a little longer).
int Settled(const WorkerWatch& watch, int expected) {
    int running = watch.Running();
    for (int look = 0; look < 1000 && running != expected; ++look) {
        running = watch.Running();
    }
    return running;
}

TEST(WorkerWatch, ThreadsEndingDuringALookHideNoneThatRun) {
    // A sanitizer's own thread starts with the first one of the process.
    std::thread([] {}).join();
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        // Threads that end while the baseline is taken, listed before the ones that stay.
        Waiting ending(8);
        const Waiting staying(8);
        WorkerWatch watch;
        ending.Open();
        watch.TakeBaseline();
        ending.Release();
        // One of those that stay, missed by the baseline, would count for good.
        ASSERT_EQ(Settled(watch, 0), 0);

        // Workers started now are found while others end.
        Waiting alsoEnding(8);
        const Waiting workers(4);
        alsoEnding.Open();
        EXPECT_GE(watch.Running(), 4);
        alsoEnding.Release();
        EXPECT_EQ(Settled(watch, 4), 4);
    }
}

} // namespace
} // namespace nimbora::test
