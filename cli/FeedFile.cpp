/*
 * Reads a whole feed file into memory together with its last-write time, both through one
 * descriptor. Every failure, from opening to converting the time, leaves as a FeedFileError that
 * begins with the path.
 */
#include "cli/FeedFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbora {
namespace {

// Takes the error number by value, so building the message cannot change it.
[[noreturn]] void Fail(const std::string& path, int error) {
    throw FeedFileError(path + ": " + std::strerror(error));
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

} // namespace

FeedFile ReadFeedFile(const std::string& path) {
    // Without blocking: a FIFO given as the feed is refused below, not waited on.
    const Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) {
        Fail(path, errno);
    }
    struct stat st {};
    // Asks the open descriptor, not the path, so the time belongs to the file being read even if
    // another replaces it meanwhile.
    if (fstat(fd.Get(), &st) != 0) {
        Fail(path, errno);
    }
    if (!S_ISREG(st.st_mode)) {
        throw FeedFileError(path + ": not a regular file");
    }
    FeedFile feed;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the read before any data came, so it is tried again.
            if (errno == EINTR) {
                continue;
            }
            Fail(path, errno);
        }
        if (n == 0) {
            break;
        }
        feed.text.append(buffer, static_cast<std::size_t>(n));
    }
    try {
        feed.loaded = LoadTimeFromFileTime(st.st_mtime);
    } catch (const DateTimeError& e) {
        throw FeedFileError(path + ": " + e.what());
    }
    return feed;
}

} // namespace nimbora
