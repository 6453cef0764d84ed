#pragma once
// The mark of a running widget on its store: one `veskel run` of a plug-in with a store at a
// time, so that a second start (an autostart beside a start by hand) does not put a second
// copy of every window on the desktop. It is an exclusive flock on the file PATH.run beside
// the store PATH, held for the whole run and released by the system when the process ends,
// however it ends; the holder writes its process id there for the second one to name. The
// file is made (0600) when missing and never removed.
//
// Threads: the thread that starts the run makes and ends it.

#include <string>
#include <sys/types.h>

namespace nimbora::shell {

class RunLock {
public:
    explicit RunLock(const std::string& storePath);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    // Not held because another run holds it: that run's process id (0 when it did not say).
    bool HeldByAnother() const { return another_; }
    pid_t Holder() const { return holder_; }
    // Why the lock could not be taken otherwise (its folder, a file that is no regular file).
    const std::string& Problem() const { return problem_; }

private:
    int fd_ = -1;
    bool another_ = false;
    pid_t holder_ = 0;
    std::string problem_;
};

// The run lock's file of a store.
std::string RunLockPath(const std::string& storePath);

} // namespace nimbora::shell
