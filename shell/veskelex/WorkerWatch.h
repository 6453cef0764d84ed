#pragma once
// Counts the process's worker threads: threads that did not exist at the baseline, leaving
// out GLib's own service threads (its worker context, D-Bus, thread pools, settings).
// Threads have no event for their end, so this is read on demand from /proc/self/task.

#include <set>

namespace nimbora {

class WorkerWatch {
public:
    void takeBaseline();
    int running() const;

private:
    std::set<long> baseline_;
};

} // namespace nimbora
