/*
 * Keeps the lock holder's process id as one decimal line at the start of the lock file.
 */
#include "shell/store/LockHolder.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace nimbora::shell {

void WriteLockHolder(int fd) {
    const std::string id = std::to_string(::getpid()) + "\n";
    // Emptied first: "77" and its newline written over "4242" would leave a stray "2" line behind.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, id.data(), id.size(), 0);
    }
}

pid_t ReadLockHolder(int fd) {
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) {
        return 0;
    }
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    // The newline marks a complete id; digits without it count as none.
    return end != text && *end == '\n' && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

} // namespace nimbora::shell
