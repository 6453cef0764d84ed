/*
 * Chooses the cache folder and, as a separate step, makes it ready. CacheFolder() creates nothing;
 * its Ours flag tells PrepareCacheFolder whether a missing folder may be made. The choice can be
 * out of date by the time it is used, so PrepareCacheFolder tests owner and mode again on the
 * opened folder.
 */
#include "net/CacheFolder.h"

#include "net/CacheFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbora {
namespace {

// An empty variable counts as unset.
const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// Shared "/tmp" and user id 1000 give "/tmp/nimbora-1000", so users do not meet in one folder.
std::string PrivateSubfolder(const std::string& shared) {
    return shared + "/nimbora-" + std::to_string(::geteuid());
}

// A folder that exists and that another user could write into.
bool IsShared(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return false;
    }
    return status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Empty when neither HOME nor the user database names a folder; CacheFolder() then falls back to
// /tmp.
std::string HomeFolder() {
    if (const char* home = Variable("HOME")) {
        return home;
    }
    // getpwuid_r: other threads may look up users at the same time.
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir != '\0') {
        return found->pw_dir;
    }
    return {};
}

// "/a/b" gives "/a"; "/a" and "a" give an empty string, which keeps the caller from creating a
// parent.
std::string Parent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

[[noreturn]] void Refuse(const std::string& folder, const std::string& why) {
    throw CacheFileError("Cache folder " + folder + " " + why);
}

} // namespace

TCacheFolder CacheFolder() {
    // The first variable set decides; later ones are not tried, even if its folder turns out
    // unusable.
    for (const char* name : {"temp", "TEMP", "TMP", "TMPDIR"}) {
        if (const char* value = Variable(name)) {
            const std::string named = value;
            if (IsShared(named)) {
                return {PrivateSubfolder(named), true};
            }
            return {named, false};
        }
    }
    // A relative path is ignored, as it would depend on the current directory.
    if (const char* cache = Variable("XDG_CACHE_HOME"); cache != nullptr && *cache == '/') {
        return {std::string(cache) + "/nimbora", true};
    }
    const std::string home = HomeFolder();
    if (!home.empty()) {
        return {home + "/.cache/nimbora", true};
    }
    return {PrivateSubfolder("/tmp"), true};
}

void PrepareCacheFolder(const TCacheFolder& folder) {
    const std::string& path = folder.Path;
    if (folder.Ours && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        // The user's cache folder itself may be missing yet; one level is made.
        const std::string parent = Parent(path);
        // Only a missing parent (ENOENT) is worth a second try: with ~/.cache missing, both levels
        // are made; with the home folder missing too, it is refused.
        if (errno != ENOENT || parent.empty() || ::mkdir(parent.c_str(), 0700) != 0 ||
            ::mkdir(path.c_str(), 0700) != 0) {
            Refuse(path, std::string("cannot be created: ") + std::strerror(errno));
        }
    }
    // Checked on the open folder, so that what is checked is what is there.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        Refuse(path, std::string("cannot be opened: ") + std::strerror(errno));
    }
    struct stat status {};
    // The result is kept so that the descriptor is closed before any Refuse throws.
    const bool known = ::fstat(fd, &status) == 0;
    ::close(fd);
    if (!known) {
        Refuse(path, "cannot be examined");
    }
    if (status.st_uid != ::geteuid()) {
        Refuse(path, "belongs to another user");
    }
    // Mode 0755 passes, 0775 is refused.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        Refuse(path, "can be written by other users");
    }
}

} // namespace nimbora
