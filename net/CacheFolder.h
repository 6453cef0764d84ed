#pragma once
// The folder that holds the cache files: one that only this user can write, so that no
// other local user can plant, replace or block a cache file. Any thread.
//
// A folder named by the first of the variables temp, TEMP, TMP and TMPDIR that is set and
// not empty is used as it is when it is private (ours, not writable by group or others) or
// does not exist; a shared one, such as /tmp, holds a private subfolder "nimbora-" + uid.
// With none of them set: $XDG_CACHE_HOME/nimbora, else $HOME/.cache/nimbora.

#include <string>

namespace nimbora {

struct TCacheFolder {
    std::string Path;
    // The folder is ours to create (the subfolder or the user's cache folder); a folder
    // that the user named is never created.
    bool Ours = false;
};

TCacheFolder CacheFolder();

// Creates the folder with mode 0700 when it is ours to create and missing, then checks
// that it is a directory, not a link, owned by this user and not writable by group or
// others. Throws CacheFileError, naming the folder and the fault, when it is not.
void PrepareCacheFolder(const TCacheFolder& folder);

} // namespace nimbora
