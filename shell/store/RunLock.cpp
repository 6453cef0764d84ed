#include "shell/store/RunLock.h"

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

// The holder writes its id right after it takes the lock: a run that finds the lock held
// looks a few times within this before it says that the id is unknown.
constexpr auto kHolderWait = std::chrono::milliseconds(200);

} // namespace

std::string RunLockPath(const std::string& storePath) {
    return storePath + ".run";
}

RunLock::RunLock(const std::string& storePath) {
    const std::string path = RunLockPath(storePath);
    gchar* folder = g_path_get_dirname(path.c_str());
    const int made = g_mkdir_with_parents(folder, kStoreFolderMode);
    const int madeError = errno;
    g_free(folder);
    if (made != 0) {
        problem_ = "its folder cannot be made (" + std::string(std::strerror(madeError)) + ")";
        return;
    }
    // Not a link, and never waiting on a FIFO planted at the name.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                          kStoreFileMode);
    if (fd < 0) {
        problem_ = path + " cannot be opened (" + std::strerror(errno) + ")";
        return;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        problem_ = path + " is not a regular file";
        return;
    }
    int locked = -1;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        if (errno != EWOULDBLOCK) {
            problem_ = path + " cannot be locked (" + std::strerror(errno) + ")";
        } else {
            another_ = true;
            const auto deadline = std::chrono::steady_clock::now() + kHolderWait;
            while ((holder_ = ReadLockHolder(fd)) == 0 &&
                   std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        ::close(fd);
        return;
    }
    WriteLockHolder(fd);
    fd_ = fd;
}

RunLock::~RunLock() {
    if (fd_ >= 0) {
        ::close(fd_); // closing the only descriptor of the open file releases the lock
    }
}

} // namespace nimbora::shell
