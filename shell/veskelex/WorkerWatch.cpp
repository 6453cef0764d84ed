#include "shell/veskelex/WorkerWatch.h"

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

namespace nimbora {
namespace {

template <typename F>
void ForEachThread(F&& f) {
    DIR* dir = opendir("/proc/self/task");
    if (!dir) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long tid = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0') {
            f(tid);
        }
    }
    closedir(dir);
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
    ForEachThread([&](long tid) { baseline_.insert({tid, StartTime(tid)}); });
    // Start times count in clock ticks. A thread that was there at the baseline may end, and
    // a new one get its id within the same tick: it would pass for the old one. After one
    // tick every thread started from now on has a start time no baseline thread has.
    const long ticks = ::sysconf(_SC_CLK_TCK);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000 / (ticks > 0 ? ticks : 100) + 1));
}

int WorkerWatch::Running() const {
    int count = 0;
    ForEachThread([&](long tid) {
        if (!baseline_.contains({tid, StartTime(tid)}) && !IsServiceThread(tid)) {
            ++count;
        }
    });
    return count;
}

} // namespace nimbora
