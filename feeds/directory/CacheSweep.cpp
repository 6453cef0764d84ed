/*
 * Lists the cache folder once, sorts names into kinds, and removes what is too old or beyond the
 * caps. Age is judged first, during the listing; the caps are then applied to the surviving
 * records, newest first. CacheSweeper decides when such a pass is due by counting writes and
 * looking at the clock.
 */
#include "feeds/directory/CacheSweep.h"

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace nimbora::feeds {
namespace {

enum class Kind { Forecast, Town, Temporary, Other };

// At most 19 digits, the length of the largest 64-bit signed id. A minus sign does not pass.
bool Digits(std::string_view text) {
    return !text.empty() && text.size() <= 19 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// forecast-ID.json, town-ID-LANG.json, .part-NAME-XXXXXX; anything else is not ours.
Kind KindOf(std::string_view name) {
    if (name.starts_with(".part-")) {
        return Kind::Temporary;
    }
    if (!name.ends_with(".json")) {
        return Kind::Other;
    }
    name.remove_suffix(5);
    if (name.starts_with("forecast-")) {
        return Digits(name.substr(9)) ? Kind::Forecast : Kind::Other;
    }
    if (name.starts_with("town-")) {
        name.remove_prefix(5);
        // For "town-12-de.json" what is left here is "12-de", split into "12" and "de". Without a
        // dash the language is empty, and "12-pt-br" gives "pt-br"; both end as Other.
        const std::size_t dash = name.find('-');
        const std::string_view language =
            dash == std::string_view::npos ? "" : name.substr(dash + 1);
        const bool letters =
            language.size() == 2 && std::all_of(language.begin(), language.end(),
                                                [](char c) { return c >= 'a' && c <= 'z'; });
        return Digits(name.substr(0, dash)) && letters ? Kind::Town : Kind::Other;
    }
    return Kind::Other;
}

struct Record {
    std::string Name;
    std::int64_t Time; // last written or renewed
    std::uint64_t Bytes;
};

} // namespace

SweepTally SweepCache(const CacheFolder& folder, std::int64_t now, const CacheBounds& bounds) {
    SweepTally tally;
    if (!folder.Usable()) {
        return tally;
    }
    // Fails when the path itself is a link or no directory. The later calls work relative to this
    // descriptor, so they stay in the same folder even if the path is renamed meanwhile.
    const int dirFd = open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) {
        return tally;
    }
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr) {
        // Only a successful fdopendir takes over the descriptor.
        close(dirFd);
        return tally;
    }
    const auto remove = [&](const std::string& name) {
        if (unlinkat(dirFd, name.c_str(), 0) == 0) {
            ++tally.Removed;
        }
    };
    std::vector<Record> kept;
    std::vector<std::string> old;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const Kind kind = KindOf(name);
        if (kind == Kind::Other) {
            continue;
        }
        struct stat info {};
        // Not followed: a link of one of our names is no record, and stays as it is.
        if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode)) {
            continue;
        }
        // Negative for a file dated in the future, which therefore never counts as too old and
        // sorts among the newest.
        const std::int64_t age = now - static_cast<std::int64_t>(info.st_mtime);
        const std::int64_t limit = kind == Kind::Forecast ? bounds.ForecastSeconds
                                   : kind == Kind::Town   ? bounds.TownSeconds
                                                          : bounds.TemporarySeconds;
        // Strictly older: a forecast of exactly 172800 seconds stays under the default bounds. A
        // younger temporary may belong to a write under way, so it is neither removed nor counted
        // towards the caps.
        if (age > limit) {
            old.push_back(name);
        } else if (kind != Kind::Temporary) {
            kept.push_back({name, static_cast<std::int64_t>(info.st_mtime),
                            static_cast<std::uint64_t>(info.st_size)});
        }
    }
    // Removed after the listing, so that the directory's reading never meets its own changes.
    for (const std::string& name : old) {
        remove(name);
    }
    std::sort(kept.begin(), kept.end(),
              [](const Record& a, const Record& b) { return a.Time > b.Time; }); // newest first
    std::size_t files = 0;
    for (const Record& record : kept) {
        // A record that does not fit is removed, but the pass goes on, so a smaller, older one may
        // still stay. With MaxBytes 100 and sizes 60, 50 and 30, the 50 goes and the other two
        // stay.
        if (files + 1 > bounds.MaxFiles || tally.KeptBytes + record.Bytes > bounds.MaxBytes) {
            remove(record.Name);
            continue;
        }
        ++files;
        tally.KeptBytes += record.Bytes;
    }
    tally.Kept = files;
    // Must come after the last removal, since remove works through this descriptor.
    closedir(dir); // closes dirFd too
    return tally;
}

CacheSweeper::CacheSweeper(const CacheFolder& folder, CacheBounds bounds, int writes)
    : folder_(folder), bounds_(bounds), writes_(writes) {}

// The lock is held through the sweep, so one sweeper never runs two passes at once and other
// writers wait here meanwhile.
void CacheSweeper::Wrote() {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    std::lock_guard lock(mutex_);
    ++sinceSweep_;
    // With 32 writes, the 1st to 31st after a sweep return here within the hour and the 32nd
    // sweeps. If the clock is set back, the hour takes longer to pass, but the count still
    // triggers.
    if (swept_ && sinceSweep_ < writes_ && now - lastSweep_ < 3600) {
        return;
    }
    SweepCache(folder_, now, bounds_);
    swept_ = true;
    sinceSweep_ = 0;
    lastSweep_ = now;
}

} // namespace nimbora::feeds
