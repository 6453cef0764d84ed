#include "tests/support/SmallDisk.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace nimbora::test {

SmallDisk::SmallDisk(const std::string& folder, std::size_t size) : folder_(folder) {
    const std::string options = "size=" + std::to_string(size) + ",mode=0700";
    mounted_ =
        ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    if (mounted_) {
        ::umount2(folder_.c_str(), MNT_DETACH);
    }
}

bool SmallDisk::Fill() const {
    const std::string path = folder_ + "/filler";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const std::string block(4096, 'f');
    bool full = false;
    // Bounded: the disk is small, and a disk that never fills ends the loop too.
    for (int i = 0; i < 100000; ++i) {
        if (::write(fd, block.data(), block.size()) < 0) {
            full = errno == ENOSPC;
            break;
        }
    }
    // Single bytes fill what a whole block could not.
    while (full && ::write(fd, "f", 1) == 1) {
    }
    ::close(fd);
    return full;
}

} // namespace nimbora::test
