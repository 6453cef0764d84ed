#pragma once
// The service's cache folder: small files under names of its own, each written whole under
// a private name and renamed into place, read only when it is a regular file of a bounded
// size. A folder that is not ours (another owner, writable by others, a link) is not used:
// the service then keeps everything in memory and says why. Files of other names are never
// touched. Any thread: every call opens its own file.

#include <cstddef>
#include <optional>
#include <string>

namespace nimbora::feeds {

class CacheFolder {
public:
    // No folder: every read finds nothing and every write does nothing.
    CacheFolder() = default;

    // Creates the folder (mode 0700, parents too) when missing; Usable() tells whether it
    // can be used and Problem() why not.
    explicit CacheFolder(std::string path);

    bool Usable() const { return usable_; }
    const std::string& Problem() const { return problem_; }
    const std::string& Path() const { return path_; }

    // The file's bytes, or nothing when it is missing, not a regular file or above max.
    std::optional<std::string> Read(const std::string& name, std::size_t max) const;
    // Replaces the file as a whole; false when it could not.
    bool Write(const std::string& name, const std::string& bytes) const;
    // Sets the file's time to now, so that a sweep sees it in use; only a regular file.
    void Renew(const std::string& name) const;

    // $XDG_CACHE_HOME/nimbora-feeds, else ~/.cache/nimbora-feeds.
    static std::string DefaultPath();

private:
    std::string path_;
    bool usable_ = false;
    std::string problem_ = "no cache folder";
};

} // namespace nimbora::feeds
