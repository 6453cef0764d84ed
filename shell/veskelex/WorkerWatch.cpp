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
#include <unistd.h>

namespace nimbora {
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
    baseline_.clear();
    for (const long tid : Threads()) {
        baseline_.insert({tid, StartTime(tid)});
    }
    // Start times count in clock ticks. A thread that was there at the baseline may end, and
    // a new one get its id within the same tick: it would pass for the old one. After one
    // tick every thread started from now on has a start time no baseline thread has.
    const long ticks = ::sysconf(_SC_CLK_TCK);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000 / (ticks > 0 ? ticks : 100) + 1));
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

} // namespace nimbora
