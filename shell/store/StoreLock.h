#pragma once
// The lock every writer of a store holds across its load, change and save, so that no
// writer's change is lost to another's save made meanwhile: `veskel config`, the dialog's
// Apply, the scripts' "apply", seeding, and the plug-in's own writes through the store
// functions (OpenCFGw to CloseCFGw). It is an exclusive flock on the file PATH.lock beside
// the store PATH, which is made (0600) when missing and never removed, and which names the
// holder's process (shell/store/LockHolder.h); readers take no lock, since a save replaces the
// store whole.
//
// Threads: any thread. Each StoreLock opens the lock file anew, so two locks on one store
// exclude each other also within one process; a thread must not take a second lock on a
// store it holds already.

#include <string>

namespace nimbora::shell {

class StoreLock {
public:
    // How long a writer waits for another before it gives up; a writer holds the lock for
    // the few milliseconds of a save.
    static constexpr unsigned kWaitMilliseconds = 10000;

    // Waits at most `waitMilliseconds` for another holder; the problem then names the
    // holder's process when it is known.
    explicit StoreLock(const std::string& storePath, unsigned waitMilliseconds = kWaitMilliseconds);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    // Why the lock is not held, to follow "cannot lock the store PATH: ".
    const std::string& Problem() const { return problem_; }

private:
    int fd_ = -1;
    std::string problem_;
};

// The lock file of a store.
std::string StoreLockPath(const std::string& storePath);

} // namespace nimbora::shell
