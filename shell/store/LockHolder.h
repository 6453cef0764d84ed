#pragma once
// Who holds a lock file: the process that takes the flock writes its id into the file, so
// that one that finds it held can name the holder ("process 4242").
//
// Threads: any thread; each call works on the descriptor it is given.

#include <sys/types.h>

namespace nimbora::shell {

// Replaces the file's text with this process's id; a failure leaves the lock as it is (the
// holder then only cannot be named).
void WriteLockHolder(int fd);
// The id the holder wrote, or 0 when the file holds none (yet).
pid_t ReadLockHolder(int fd);

} // namespace nimbora::shell
