#pragma once
// Whole-file writes and reads of a cache file that other threads may replace at any moment.
//
// A write goes to a private new file beside the target and is renamed over it, so a reader
// opens either the old file or the new one, never a partial one; a link at the target's
// name is replaced, not followed. A read takes content and modification time from one open
// file, so they always belong together.

#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nimbora {

class CacheFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TCacheFileContent {
    std::string Bytes;
    std::time_t ModifiedTime = 0;
};

// Throws CacheFileError when the file cannot be written; the old file then stays as it was.
void WriteCacheFile(const std::string& path, std::string_view bytes);

// Throws CacheFileError when the file is missing, is no regular file (a link, a FIFO, a
// folder), is longer than kMaxFeedBytes (net/FeedSize.h) or cannot be read.
TCacheFileContent ReadCacheFile(const std::string& path);

} // namespace nimbora
