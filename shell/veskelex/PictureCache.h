#pragma once
// Pictures decoded once and shared: every window and every refresh that names the same file
// gets the same image, as long as the file stays what it was. Each load looks at the file
// (modification time, size, device and inode) and decodes it again only when one of them
// changed; a picture no window holds any more is kept while the kept ones are small
// (kUnusedBudgetBytes), so that the icons a refresh swaps in and out are not decoded again,
// and the oldest unused ones go first beyond that.
//
// A shared image must not be drawn on: a layer that draws on a picture takes its own copy
// first (Writable).
//
// Threads: any thread; calls are serialised.

#include "shell/veskelex/CairoPtr.h"

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace nimbora::shell {

class PictureCache {
public:
    static constexpr std::size_t kUnusedBudgetBytes = 1024 * 1024;

    // The picture at `path` ("\" read as "/"), shared, or null when the file is missing or is
    // not a readable PNG.
    SurfacePtr Load(const char* path);
    void Clear();
    // How many times a file was decoded, for tests of the sharing.
    std::uint64_t Decodes() const;

private:
    struct FileIdentity {
        dev_t Device = 0;
        ino_t Inode = 0;
        off_t Size = 0;
        std::int64_t ModifiedNs = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    struct Entry {
        FileIdentity Identity;
        SurfacePtr Image;
        std::list<std::string>::iterator Age; // in ages_, the last used at the back
    };
    void Sweep(const std::string& keep);

    mutable std::mutex mutex_;
    std::map<std::string, Entry> entries_;
    std::list<std::string> ages_;
    std::uint64_t decodes_ = 0;
};

// An image that may be drawn on: the image itself when nothing else holds it, else a copy.
SurfacePtr Writable(SurfacePtr image);

} // namespace nimbora::shell
