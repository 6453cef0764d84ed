#pragma once
// A feed file read the way the cache file is: content and last-write time from one open.
//
// Threads: any thread; no shared state.

#include "forecast/DateTime.h"

#include <stdexcept>
#include <string>

namespace nimbora {

struct FeedFile {
    std::string text;
    TDateTime loaded = 0; // last-write time as a load time
};

class FeedFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws FeedFileError, with the path and the reason, when the file cannot be read.
FeedFile ReadFeedFile(const std::string& path);

} // namespace nimbora
