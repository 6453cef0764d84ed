/*
 * Takes an exclusive flock on a lock file derived from the store's path, retrying until it
 * succeeds or a time limit passes. The constructor does all the work: it makes the folder, opens
 * and checks the file, then polls. It returns whether or not it got the lock, so a caller must ask
 * Held() before changing the store. The descriptor in fd_ is the lock: it is set on success alone,
 * and the destructor closes it.
 */
#include "shell/store/StoreLock.h"

#include "shell/store/LockHolder.h"
#include "shell/store/StoreModes.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace nimbora::shell {
namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

} // namespace

std::string StoreLockPath(const std::string& storePath) {
    return storePath + ".lock";
}

StoreLock::StoreLock(const std::string& storePath, unsigned waitMilliseconds) {
    const std::string path = StoreLockPath(storePath);
    gchar* folder = g_path_get_dirname(path.c_str());
    const int made = g_mkdir_with_parents(folder, kStoreFolderMode);
    // Kept at once, since g_free may change errno before the message is built.
    const int madeError = errno;
    g_free(folder);
    if (made != 0) {
        problem_ = "its folder cannot be made (" + Reason(madeError) + ")";
        return;
    }
    // Not a link, and never waiting on a FIFO planted at the name.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                          kStoreFileMode);
    if (fd < 0) {
        problem_ = path + " cannot be opened (" + Reason(errno) + ")";
        return;
    }
    struct stat status {};
    // The open may have succeeded on something other than a plain file, so the type is checked on
    // the descriptor, which a later rename of the path cannot change.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        problem_ = path + " is not a regular file";
        return;
    }
    // flock has no timeout: poll, with a short pause, up to the bound.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            WriteLockHolder(fd);
            fd_ = fd;
            return;
        }
        // EWOULDBLOCK means another holder and EINTR a signal; both lead to another try. Any other
        // error would not pass by waiting.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            problem_ = path + " cannot be locked (" + Reason(errno) + ")";
            break;
        }
        // Checked after a try, so a wait of 0 still makes one attempt.
        if (std::chrono::steady_clock::now() >= deadline) {
            // Read through fd, so this must come before the close below.
            const pid_t holder = ReadLockHolder(fd);
            // A wait of 10000 reads "10 seconds", one of 250 reads "250 ms".
            problem_ =
                "another program" +
                (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
                " has held it for " +
                (waitMilliseconds % 1000 == 0 ? std::to_string(waitMilliseconds / 1000) + " seconds"
                                              : std::to_string(waitMilliseconds) + " ms");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(fd);
}

StoreLock::~StoreLock() {
    if (fd_ >= 0) {
        ::close(fd_); // closing the only descriptor of the open file releases the lock
    }
}

} // namespace nimbora::shell
