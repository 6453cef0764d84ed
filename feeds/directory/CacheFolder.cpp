/*
 * Keeps files by name in one folder. The constructor makes or checks the folder once and leaves
 * either usable_ set or a reason in problem_; Read, Renew and Write do nothing unless usable_ is
 * set and OwnName accepts the name. Write fills a temporary file and renames it, so Read finds the
 * old content or the new, not a mixture.
 */
#include "feeds/directory/CacheFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbora::feeds {
namespace {

// A name of ours: letters, digits, "-" and ".", not starting with ".".
bool OwnName(const std::string& name) {
    // With no "/" and no leading "." a name stays directly inside the folder, ".." is excluded,
    // and no entry can clash with the ".part-" files of Write.
    if (name.empty() || name.size() > 100 || name[0] == '.') {
        return false;
    }
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

} // namespace

std::string CacheFolder::DefaultPath() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // A relative path is treated like an unset variable.
    if (cache != nullptr && cache[0] == '/') {
        return std::string(cache) + "/nimbora-feeds";
    }
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr && home[0] == '/' ? home : "/tmp") + "/.cache/nimbora-feeds";
}

CacheFolder::CacheFolder(std::string path) : path_(std::move(path)) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as existing and is then
    // refused by the S_ISDIR test.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path_, error))) {
        std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), error);
        // EEXIST means that something else made the folder in the meantime; the checks below judge
        // it like any existing one.
        if (mkdir(path_.c_str(), 0700) != 0 && errno != EEXIST) {
            problem_ = "cannot make the cache folder " + path_ + ": " + std::strerror(errno);
            return;
        }
    }
    struct stat info {};
    if (lstat(path_.c_str(), &info) != 0) {
        problem_ = "cannot read the cache folder " + path_ + ": " + std::strerror(errno);
        return;
    }
    if (!S_ISDIR(info.st_mode)) {
        problem_ = "the cache folder " + path_ + " is not a folder";
        return;
    }
    if (info.st_uid != geteuid()) {
        problem_ = "the cache folder " + path_ + " belongs to another user";
        return;
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        problem_ = "the cache folder " + path_ + " is writable by others";
        return;
    }
    usable_ = true;
    problem_.clear();
}

std::optional<std::string> CacheFolder::Read(const std::string& name, std::size_t max) const {
    if (!usable_ || !OwnName(name)) {
        return std::nullopt;
    }
    const std::string file = path_ + "/" + name;
    // O_NOFOLLOW makes the open fail on a link, and O_NONBLOCK keeps it from waiting on a FIFO;
    // fstat then admits regular files only.
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    std::optional<std::string> bytes;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::size_t>(info.st_size) <= max) {
        std::string content(static_cast<std::size_t>(info.st_size), '\0');
        std::size_t done = 0;
        while (done < content.size()) {
            const ssize_t n = read(fd, content.data() + done, content.size() - done);
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        // A file that shrank or failed while being read gives nothing rather than a part.
        if (done == content.size()) {
            bytes = std::move(content);
        }
    }
    close(fd);
    return bytes;
}

void CacheFolder::Renew(const std::string& name) const {
    if (!usable_ || !OwnName(name)) {
        return;
    }
    const std::string file = path_ + "/" + name;
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // Null times set the access and modification times to now; the content stays.
        futimens(fd, nullptr);
    }
    close(fd);
}

bool CacheFolder::Write(const std::string& name, const std::string& bytes) const {
    if (!usable_ || !OwnName(name)) {
        return false;
    }
    // Made in the same folder, so that rename stays within one file system and replaces the old
    // file in one step.
    std::string temporary = path_ + "/.part-" + name + "-XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    const bool complete = done == bytes.size();
    // close can report a late write error, so its result counts too. After any failure the
    // temporary file is removed and the earlier file stays.
    const bool closed = close(fd) == 0;
    if (!complete || !closed || std::rename(temporary.c_str(), (path_ + "/" + name).c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace nimbora::feeds
