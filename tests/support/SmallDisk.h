#pragma once
// A tiny file system of its own (tmpfs) mounted on a folder, to run a disk full. Needs the
// right to mount (root); Mounted() tells whether it could be had. Unmounted with the object.

#include <cstddef>
#include <string>

namespace nimbora::test {

class SmallDisk {
public:
    // Mounts a tmpfs of size bytes, mode 0700, on the folder, which must exist.
    SmallDisk(const std::string& folder, std::size_t size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }
    // Writes one file that takes all the space left; true when the disk is then full.
    bool Fill() const;

private:
    std::string folder_;
    bool mounted_ = false;
};

} // namespace nimbora::test
