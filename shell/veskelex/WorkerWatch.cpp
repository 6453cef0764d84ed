#include "shell/veskelex/WorkerWatch.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <string>
#include <string_view>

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

void WorkerWatch::takeBaseline() {
    baseline_.clear();
    ForEachThread([&](long tid) { baseline_.insert(tid); });
}

int WorkerWatch::running() const {
    int count = 0;
    ForEachThread([&](long tid) {
        if (!baseline_.contains(tid) && !IsServiceThread(tid)) {
            ++count;
        }
    });
    return count;
}

} // namespace nimbora
