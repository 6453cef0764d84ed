#pragma once
// A store's key file on disk: reading it whatever state it is in, and replacing it safely.
//
// Threads: any thread; no shared state. Two saves of one path at once each replace the file
// whole; the later one wins.

#include <glib.h>

#include <memory>
#include <string>
#include <string_view>

namespace nimbora {

struct KeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileDeleter>;

enum class StoreFileState {
    Missing,     // no file yet
    Parsed,      // a key file; comments and every other group and key survive a save
    NotAKeyFile, // read but not a key file; set aside before it is replaced
    Unreadable,  // exists but could not be read; never replaced, since it could not be kept
};

struct LoadedStore {
    KeyFilePtr keys; // never null; empty unless the file parsed
    StoreFileState state = StoreFileState::Missing;
    std::string original; // the bytes of a file that did not parse
};

// A file that is missing, empty or broken gives an empty key file; a UTF-8 byte-order mark
// (left by some editors) is skipped.
LoadedStore LoadStoreFile(const std::string& path);
LoadedStore LoadStoreBytes(std::string_view bytes);

// Replaces the file at path with the key file: written to a temporary file in the same folder
// and renamed over the old one, so that a crash leaves the old file or the new one. The file
// is readable by its owner only (0600); a missing folder is created (0700). A file that did
// not parse is first copied aside, to the first free name of path + ".broken",
// ".broken.1" ... ".broken.99". False, with nothing replaced, when any step fails.
bool SaveStoreFile(const std::string& path, const LoadedStore& store);

} // namespace nimbora
