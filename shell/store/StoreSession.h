#pragma once
// One open store: its key file as loaded, the selected section, raw values in and out.
//
// Threads: not locked. A session is used by one thread at a time: under the open-store
// table's lock (ConfigStoreApi.cpp), or by the one thread that made it.

#include "shell/store/StoreFile.h"

#include <optional>
#include <string>

namespace nimbora::shell {

// Names that a key file can hold and give back unchanged. Anything else (empty, control
// bytes, "[", "]", "=" in a key, a key beginning with "#" that would read as a comment,
// spaces at either end of a key) is treated as a key that is never stored.
bool IsStorableSection(const char* name);
bool IsStorableKey(const char* name);

class StoreSession {
public:
    explicit StoreSession(LoadedStore store) : store_(std::move(store)) {}

    // Selects the section for the calls that follow; with create it exists from now on, even
    // with no key in it. An unusable name selects none: reads find nothing, writes are dropped.
    void FindSection(const char* name, bool create);

    // The raw text of a key of the selected section.
    std::optional<std::string> Value(const char* key) const;
    void SetValue(const char* key, const std::string& text);

    const LoadedStore& Store() const { return store_; }

private:
    LoadedStore store_;
    std::optional<std::string> section_;
};

} // namespace nimbora::shell
