#include "shell/veskelex/WorkerWatch.h"

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace nimbora::shell {
namespace {

std::set<long> ListThreads() {
    std::set<long> tids;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) {
        return tids;
    }
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long tid = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0') {
            tids.insert(tid);
        }
    }
    closedir(dir);
    return tids;
}

// The process's threads. A thread that ends while the kernel lists the folder cuts the listing
// short or makes it skip a thread that goes on running, so a listing counts only when the
// next one agrees with it; threads come and go in bursts, so a few tries suffice.
std::set<long> Threads() {
    std::set<long> listed = ListThreads();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::set<long> again = ListThreads();
        if (again == listed) {
            break;
        }
        listed = std::move(again);
    }
    return listed;
}

// The thread's start time in clock ticks since boot (field 22 of its stat), 0 when unknown.
unsigned long long StartTime(long tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The name in parentheses may hold anything; the fields that follow it do not.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    unsigned long long start = 0;
    fields >> start;
    return start;
}

// The current clock tick since boot, on the clock of the threads' start times (the boot
// clock); 0 when it cannot be read.
unsigned long long TicksSinceBoot(long ticksPerSecond) {
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
        return 0;
    }
    const unsigned long long nanoseconds =
        static_cast<unsigned long long>(now.tv_sec) * 1'000'000'000ULL +
        static_cast<unsigned long long>(now.tv_nsec);
    return nanoseconds / (1'000'000'000ULL / static_cast<unsigned long long>(ticksPerSecond));
}

bool IsServiceThread(long tid) {
    std::ifstream comm("/proc/self/task/" + std::to_string(tid) + "/comm");
    std::string name;
    std::getline(comm, name);
    for (const std::string_view prefix : {"gmain", "gdbus", "pool-", "dconf", "gvfs"}) {
        if (std::string_view(name).starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

} // namespace

void WorkerWatch::TakeBaseline() {
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    const long ticks = perSecond > 0 ? perSecond : 100;
    // Read before the threads are: every thread started after the look has a start time of
    // at least this tick.
    const unsigned long long now = TicksSinceBoot(ticks);
    baseline_.clear();
    bool youngFound = now == 0;
    for (const long tid : Threads()) {
        const unsigned long long start = StartTime(tid);
        baseline_.insert({tid, start});
        youngFound = youngFound || start == 0 || start >= now;
    }
    // Start times count in clock ticks. A baseline thread started in the current tick may
    // end, and a new one get its id within that same tick: it would pass for the old one.
    // After one tick every thread started from now on has a start time no baseline thread
    // has. Without such a young thread no new one can be taken for an old one, and the run
    // need not wait.
    if (youngFound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000 / ticks + 1));
    }
}

int WorkerWatch::Running() const {
    int count = 0;
    for (const long tid : Threads()) {
        if (!baseline_.contains({tid, StartTime(tid)}) && !IsServiceThread(tid)) {
            ++count;
        }
    }
    return count;
}

} // namespace nimbora::shell
