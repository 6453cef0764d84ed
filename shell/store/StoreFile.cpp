/*
 * Loads a key file into memory and replaces the file on a save. The state that loading records
 * decides what the save may do: a store that could not be read is refused, one that was no key
 * file has its old bytes set aside first, and a parsed or missing one is written directly. The
 * LoadedStore given to SaveStoreFile should therefore be the one that was loaded from that path,
 * with its state and Original intact.
 */
#include "shell/store/StoreFile.h"

#include "shell/store/GlibText.h"
#include "shell/store/RegularFile.h"
#include "shell/store/StoreModes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace nimbora::shell {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The names tried run from PATH.broken and PATH.broken.1 up to PATH.broken.99.
constexpr int kMaxBrokenCopies = 100;

KeyFilePtr EmptyKeyFile() {
    return KeyFilePtr(g_key_file_new());
}

// One write may take only part of the bytes, so the rest is tried again. A result of 0 counts as a
// failure, which keeps the loop from spinning.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Writes bytes to a new file at path; never touches an existing one.
bool CreateCopy(const std::string& path, std::string_view bytes, bool& nameTaken) {
    // Tells the caller whether another name is worth trying.
    nameTaken = false;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kStoreFileMode);
    if (fd < 0) {
        nameTaken = errno == EEXIST;
        return false;
    }
    // Synced to the disk, because the save that follows replaces the original.
    const bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
    // The close comes first in the condition so that it also runs after a failed write. An
    // incomplete copy is removed.
    if (close(fd) != 0 || !ok) {
        unlink(path.c_str());
        return false;
    }
    return true;
}

bool KeepBrokenCopy(const std::string& path, std::string_view bytes, std::string& kept) {
    // With PATH.broken and PATH.broken.1 present, n reaches 2 and the copy becomes PATH.broken.2.
    for (int n = 0; n < kMaxBrokenCopies; ++n) {
        const std::string name = path + ".broken" + (n == 0 ? "" : "." + std::to_string(n));
        bool nameTaken = false;
        if (CreateCopy(name, bytes, nameTaken)) {
            kept = name;
            return true;
        }
        // A failure other than a taken name, such as a full disk, would meet the next name too.
        if (!nameTaken) {
            return false;
        }
    }
    return false;
}

} // namespace

LoadedStore LoadStoreBytes(std::string_view bytes) {
    LoadedStore store;
    store.Keys = EmptyKeyFile();
    // Left in place, the mark would be part of the first line, and a section header there would
    // not be recognised.
    if (bytes.starts_with(kByteOrderMark)) {
        bytes.remove_prefix(kByteOrderMark.size());
    }
    GError* error = nullptr;
    // A save writes back only what the parser kept, so without these flags the user's comments and
    // the translated values would be lost.
    const auto flags =
        static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS);
    if (g_key_file_load_from_data(store.Keys.get(), bytes.data(), bytes.size(), flags, &error)) {
        store.State = StoreFileState::Parsed;
        return store;
    }
    g_clear_error(&error);
    store.Keys = EmptyKeyFile(); // what a failed load left behind is not to be written back
    store.State = StoreFileState::NotAKeyFile;
    store.Original.assign(bytes.data(), bytes.size());
    return store;
}

LoadedStore LoadStoreFile(const std::string& path) {
    RegularFile file = RegularFile::Open(path, kMaxStoreBytes, false);
    std::string bytes;
    if (!file.Ok() || !file.ReadAll(bytes)) {
        LoadedStore store;
        store.Keys = EmptyKeyFile();
        // Only a missing file may be created by a later save. A symbolic link, a folder or an
        // oversized file becomes Unreadable, so that a save cannot replace contents nobody has
        // seen.
        store.State = file.State() == RegularFileState::Missing ? StoreFileState::Missing
                                                                : StoreFileState::Unreadable;
        store.Problem = file.Problem();
        return store;
    }
    LoadedStore store = LoadStoreBytes(bytes);
    if (store.State == StoreFileState::NotAKeyFile) {
        store.Original = std::move(bytes); // set aside exactly as found, mark and all
    }
    return store;
}

base::Result<void> SaveStoreFile(const std::string& path, const LoadedStore& store) {
    if (path.empty()) {
        return base::Fail("no path");
    }
    // Tested here as well, since the plug-in store calls save without looking at the state
    // themselves.
    if (store.State == StoreFileState::Unreadable) {
        return base::Fail((store.Problem.empty() ? "cannot be read" : store.Problem) +
                          ", so it is not replaced");
    }
    const GCharPtr folder(g_path_get_dirname(path.c_str()));
    if (g_mkdir_with_parents(folder.get(), kStoreFolderMode) != 0) {
        return base::Fail(std::string("its folder cannot be made (") + std::strerror(errno) + ")");
    }
    std::string kept;
    // Must come before the replacement: if no copy can be made, the old file stays where it is and
    // the save fails.
    if (store.State == StoreFileState::NotAKeyFile && !KeepBrokenCopy(path, store.Original, kept)) {
        return base::Fail("the unreadable old file cannot be set aside");
    }
    gsize length = 0;
    const GCharPtr data(g_key_file_to_data(store.Keys.get(), &length, nullptr));
    GError* failure = nullptr;
    // GLib writes a temporary file and renames it over the path, so a reader finds either the old
    // contents or the new, not a part.
    const bool saved =
        g_file_set_contents_full(path.c_str(), data.get(), static_cast<gssize>(length),
                                 G_FILE_SET_CONTENTS_CONSISTENT, kStoreFileMode, &failure);
    if (!saved) {
        std::string why = failure ? failure->message : "cannot be written";
        g_clear_error(&failure);
        return base::Fail(std::move(why));
    }
    // Set only when a copy was made, and reached only after the save succeeded, so a failed save
    // does not announce a reset.
    if (!kept.empty()) {
        // Said once: from now on the file reads again. The user should learn that the
        // settings went back to their defaults, and where the old ones are.
        std::fprintf(stderr,
                     "veskel: the store %s could not be read; its settings started from their "
                     "defaults, and the old file is kept as %s\n",
                     path.c_str(), kept.c_str());
    }
    return {};
}

} // namespace nimbora::shell
