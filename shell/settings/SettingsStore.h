#pragma once
// One plug-in section of a store's key file, read and written by the shell itself (the
// dialog, `veskel config`, scripts) with the store's own file code: a write replaces the file
// once, atomically, and says whether it worked. Call from one thread at a time, the one that
// also runs the plug-in's store calls (the user-interface thread in a run).

#include "base/result/Result.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace nimbora::shell {

class SettingsStore {
public:
    SettingsStore(std::string path, std::string section)
        : path_(std::move(path)), section_(std::move(section)) {}

    const std::string& Path() const { return path_; }
    const std::string& Section() const { return section_; }

    // The section's keys with their texts as the file holds them now. A missing file, or one
    // that is no key file, reads as empty. A failure when the file cannot be read.
    base::Result<std::map<std::string, std::string>> Read() const;

    // Sets the keys to the texts, all in one replacement of the file; every other key,
    // section and comment stays. A failure, with the file as it was, when it cannot be
    // written.
    base::Result<void> Write(const std::vector<std::pair<std::string, std::string>>& values) const;

private:
    std::string path_;
    std::string section_;
};

} // namespace nimbora::shell
