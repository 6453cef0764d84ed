#pragma once
// The cache folder kept bounded: forecasts older than two days and towns unused for 90 days
// are removed, and beyond a cap on files and bytes the oldest records go first. Only regular
// files of the service's own record names are removed (and its own temporaries that a killed
// write left behind); links, FIFOs and files of other names are never followed or touched.
// A town's record counts as used when its file's time was renewed (TownDirectory renews it
// at most once a day while the town is asked).
//
// Threads: SweepCache may run on any thread beside reads and writes of the folder (a record
// removed under a reader is simply missing for it). A CacheSweeper is safe for any thread.

#include "feeds/directory/CacheFolder.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace nimbora::feeds {

struct CacheBounds {
    std::int64_t ForecastSeconds = 2 * 86400;  // a forecast's file older than this goes
    std::int64_t TownSeconds = 90 * 86400;     // a town's file not renewed for this long goes
    std::int64_t TemporarySeconds = 3600;      // a write's temporary older than this goes
    std::size_t MaxFiles = 4096;               // records in all
    std::uint64_t MaxBytes = 64 * 1024 * 1024; // their bytes in all
};

struct SweepTally {
    std::size_t Kept = 0;
    std::size_t Removed = 0;
    std::uint64_t KeptBytes = 0;
};

// One pass over the folder at now (seconds since 1970 UTC).
SweepTally SweepCache(const CacheFolder& folder, std::int64_t now, const CacheBounds& bounds = {});

// Runs SweepCache on the first write and then after every `writes` writes or an hour,
// whichever comes first, so that the cap holds within a margin of `writes` files.
class CacheSweeper {
public:
    explicit CacheSweeper(const CacheFolder& folder, CacheBounds bounds = {}, int writes = 32);

    // Called after a record was written. Files' times are the system clock's, so the sweep
    // measures ages by it too, whatever moment a caller's request is about.
    void Wrote();

private:
    const CacheFolder& folder_;
    CacheBounds bounds_;
    int writes_;
    std::mutex mutex_;
    int sinceSweep_ = 0;
    std::int64_t lastSweep_ = 0;
    bool swept_ = false;
};

} // namespace nimbora::feeds
