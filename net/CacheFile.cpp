/*
 * Replaces and reads back whole cache files, reporting each failure as CacheFileError. The writer
 * goes through a temporary file and a rename, the reader through one descriptor. Only the reader
 * enforces kMaxFeedBytes: the writer takes any length, so a caller has to test the size first, as
 * IsCompleteFeed does.
 */
#include "net/CacheFile.h"

#include "net/FeedSize.h"
#include "net/FileDescriptor.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbora {
namespace {

// A write may take fewer bytes than offered: if 4 of 10 are taken, the next call offers the other
// 6. An empty input succeeds without a call; on failure errno holds the cause.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

void WriteCacheFile(const std::string& path, std::string_view bytes) {
    // mkostemp creates the file exclusively with mode 0600: nobody else can have it open.
    std::string temporary = path + ".XXXXXX";
    FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.Get() < 0) {
        throw CacheFileError("Cache file " + path + " cannot be created: " + std::strerror(errno));
    }
    const bool written = WriteAll(file.Get(), bytes);
    // Saved at once, because Close may overwrite errno. The first failure is the one reported.
    int error = errno;
    bool done = file.Close();
    // A delayed write error may show only on closing, so a failed close also prevents the rename.
    if (written && !done) {
        error = errno;
    }
    done = done && written;
    if (done && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        done = false;
    }
    // The temporary file is removed, or each failed write would leave one behind.
    if (!done) {
        ::unlink(temporary.c_str());
        throw CacheFileError("Cache file " + path + " cannot be written: " + std::strerror(error));
    }
}

TCacheFileContent ReadCacheFile(const std::string& path) {
    // Neither a link nor a FIFO planted at the name is followed or waited on; only a
    // regular file is read.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (file.Get() < 0) {
        throw CacheFileError("Cache file cannot be opened");
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        throw CacheFileError("Cache file cannot be read");
    }
    // Tested before the size is used for reserve; exactly kMaxFeedBytes still passes.
    if (status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) > kMaxFeedBytes) {
        throw CacheFileError("Cache file is too long for a feed");
    }
    TCacheFileContent content;
    content.ModifiedTime = status.st_mtim.tv_sec;
    content.Bytes.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[16384];
    // Reads to the end of the file rather than to st_size, which is only the size at the time of
    // fstat.
    for (;;) {
        const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw CacheFileError("Cache file cannot be read");
        }
        if (n == 0) {
            break;
        }
        // A file that grows while it is read ends at the bound too.
        if (content.Bytes.size() + static_cast<std::size_t>(n) > kMaxFeedBytes) {
            throw CacheFileError("Cache file is too long for a feed");
        }
        content.Bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return content;
}

} // namespace nimbora
