#pragma once
// A store's key file on disk: reading it whatever state it is in, and replacing it safely.
//
// Threads: any thread; no shared state. Two saves of one path at once each replace the file
// whole; the later one wins. So that no change is lost, a writer holds the store's lock
// (StoreLock.h) from its load to its save.

#include "base/result/Result.h"

#include <glib.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace nimbora::shell {

struct KeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileDeleter>;

enum class StoreFileState {
    Missing,     // no file yet
    Parsed,      // a key file; comments and every other group and key survive a save
    NotAKeyFile, // read but not a key file; set aside before it is replaced
    Unreadable,  // exists but could not be read, or is no regular file (a link, a FIFO, a
                 // device, a folder) or is larger than kMaxStoreBytes; never replaced, since
                 // it could not be kept
};

// A store holds a few kilobytes; anything far larger is not one.
inline constexpr std::size_t kMaxStoreBytes = 4 * 1024 * 1024;

struct LoadedStore {
    KeyFilePtr Keys; // never null; empty unless the file parsed
    StoreFileState State = StoreFileState::Missing;
    std::string Original; // the bytes of a file that did not parse
    std::string Problem;  // Unreadable: why, to follow the path ("is not a regular file")
};

// A file that is missing, empty or broken gives an empty key file; a UTF-8 byte-order mark
// (left by some editors) is skipped. The file is opened as RegularFile.h says; a symbolic
// link at the path is not followed but refused (Unreadable): replacing the store would turn
// the link into a plain file, and following it would write wherever it points.
LoadedStore LoadStoreFile(const std::string& path);
LoadedStore LoadStoreBytes(std::string_view bytes);

// Replaces the file at path with the key file: written to a temporary file in the same folder
// and renamed over the old one, so that a crash leaves the old file or the new one. The file
// is readable by its owner only (0600); a missing folder is created (0700). A file that did
// not parse is first copied aside, to the first free name of path + ".broken",
// ".broken.1" ... ".broken.99". A failure, with nothing replaced and its message saying why,
// when any step fails (a full disk, a folder that cannot be written).
base::Result<void> SaveStoreFile(const std::string& path, const LoadedStore& store);

} // namespace nimbora::shell
