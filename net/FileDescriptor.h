#pragma once
// A descriptor closed once, whatever path leaves the scope; Close() closes it earlier and says
// whether the close succeeded (a late write error shows there).
//
// Threads: an object belongs to the thread that made it.

#include <unistd.h>

namespace nimbora {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

} // namespace nimbora
