#pragma once
// Counts the process's worker threads: threads that did not exist at the baseline, leaving
// out GLib's own service threads (its worker context, D-Bus, thread pools, settings).
// Threads have no event for their end, so this is read on demand from /proc/self/task. A
// thread is known by its id and its start time: the kernel hands out the id of a thread that
// has ended again, and a new thread with an old id is still new. A thread that ends while the
// folder is read can hide others from that reading, so a reading counts once the next agrees.

#include <set>
#include <utility>

namespace nimbora::shell {

class WorkerWatch {
public:
    // Takes the threads there now as the baseline. When one of them started within the
    // current clock tick it waits one tick (about 10 ms), so that no later thread can pass
    // for one of them; otherwise it returns at once.
    void TakeBaseline();
    int Running() const;

private:
    std::set<std::pair<long, unsigned long long>> baseline_; // id, start time
};

} // namespace nimbora::shell
