/*
 * Opens a file for reading under a size cap and records the outcome as a state with a message. The
 * checks are made on the open descriptor, not on the path, so the file that was checked is the
 * file that is read. An object owns its descriptor: a move hands it over and the destructor closes
 * it. ReadAll applies the cap again, since the file can grow after Open, and can turn an opened
 * file into a failed one.
 */
#include "shell/store/RegularFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace nimbora::shell {

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), maxBytes_(other.maxBytes_),
      state_(other.state_), problem_(std::move(other.problem_)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    // Without this test a self-move would close the descriptor it is about to keep.
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        maxBytes_ = other.maxBytes_;
        state_ = other.state_;
        problem_ = std::move(other.problem_);
    }
    return *this;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

RegularFile RegularFile::Open(const std::string& path, std::size_t maxBytes, bool followLinks) {
    RegularFile file;
    file.maxBytes_ = maxBytes;
    // O_NOFOLLOW concerns the last part of the path alone; links among its folders are still
    // followed.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        // Saved at once, because the string work below may change errno.
        const int error = errno;
        if (error == ENOENT) {
            file.state_ = RegularFileState::Missing;
            file.problem_ = "does not exist";
        } else if (error == ELOOP && !followLinks) {
            // With followLinks true, ELOOP means a chain of links too long or circular, and falls
            // through to Unreadable.
            file.state_ = RegularFileState::SymbolicLink;
            file.problem_ = "is a symbolic link, which is not followed";
        } else if (error == ENXIO || error == ENODEV) {
            file.state_ = RegularFileState::NotRegular;
            file.problem_ = "is not a regular file";
        } else {
            file.state_ = RegularFileState::Unreadable;
            file.problem_ = std::string("cannot be read (") + std::strerror(error) + ")";
        }
        return file;
    }
    file.fd_ = fd;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        file.state_ = RegularFileState::Unreadable;
        file.problem_ = std::string("cannot be read (") + std::strerror(errno) + ")";
    } else if (!S_ISREG(status.st_mode)) {
        file.state_ = RegularFileState::NotRegular;
        file.problem_ =
            S_ISDIR(status.st_mode) ? "is a folder, not a file" : "is not a regular file";
    } else if (static_cast<std::uint64_t>(status.st_size) > maxBytes) {
        // A file of exactly maxBytes is still accepted.
        file.state_ = RegularFileState::TooLarge;
        file.problem_ = "is larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        // Reads from here on may wait for the disk, as reads of a file do.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        file.state_ = RegularFileState::Opened;
        file.size_ = static_cast<std::size_t>(status.st_size);
        return file;
    }
    ::close(fd);
    // Reset, so that the destructor does not close the same number again, which may by then be
    // another file's.
    file.fd_ = -1;
    return file;
}

bool RegularFile::ReadAll(std::string& bytes) {
    bytes.clear();
    if (!Ok()) {
        return false;
    }
    // The size from Open only saves reallocations; the loop reads until the end of the file,
    // wherever that is by now.
    bytes.reserve(size_);
    char buffer[16384];
    for (;;) {
        // The bytes gathered so far are the offset, so a short read simply continues, and a second
        // ReadAll starts from the beginning again.
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            problem_ = std::string("cannot be read (") + std::strerror(errno) + ")";
            state_ = RegularFileState::Unreadable;
            return false;
        }
        if (n == 0) {
            return true;
        }
        // Tested before the append, so bytes never exceeds the cap. With a cap of 20000, a first
        // read of 16384 passes and a second of 4000 makes 20384 and fails.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes_) {
            problem_ = "is larger than " + std::to_string(maxBytes_) + " bytes";
            state_ = RegularFileState::TooLarge;
            bytes.clear();
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

} // namespace nimbora::shell
