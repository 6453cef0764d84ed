#include "shell/settings/SettingsStore.h"

#include "shell/store/StoreFile.h"
#include "shell/store/StoreLock.h"
#include "shell/store/StoreSession.h"

namespace nimbora::shell {

bool SettingsStore::Read(std::map<std::string, std::string>& values, std::string& error) const {
    values.clear();
    if (!IsStorableSection(section_.c_str())) {
        error = "the plug-in names no usable settings section";
        return false;
    }
    LoadedStore loaded = LoadStoreFile(path_);
    if (loaded.State == StoreFileState::Unreadable) {
        error = "the store " + path_ + " " + loaded.Problem;
        return false;
    }
    gsize count = 0;
    gchar** keys = g_key_file_get_keys(loaded.Keys.get(), section_.c_str(), &count, nullptr);
    StoreSession session(std::move(loaded));
    session.FindSection(section_.c_str(), false);
    for (gsize i = 0; keys && i < count; ++i) {
        if (std::optional<std::string> text = session.Value(keys[i])) {
            values.emplace(keys[i], std::move(*text));
        }
    }
    g_strfreev(keys);
    return true;
}

bool SettingsStore::Write(const std::vector<std::pair<std::string, std::string>>& values,
                          std::string& error) const {
    if (!IsStorableSection(section_.c_str())) {
        error = "the plug-in names no usable settings section";
        return false;
    }
    // Held from the load to the save: a change another writer makes meanwhile waits, and
    // is not lost to this save.
    const StoreLock lock(path_);
    if (!lock.Held()) {
        error = "cannot lock the store " + path_ + ": " + lock.Problem() + "; nothing was changed";
        return false;
    }
    LoadedStore loaded = LoadStoreFile(path_);
    if (loaded.State == StoreFileState::Unreadable) {
        error = "the store " + path_ + " " + loaded.Problem + ", so it is not replaced";
        return false;
    }
    StoreSession session(std::move(loaded));
    session.FindSection(section_.c_str(), true);
    for (const auto& [key, text] : values) {
        if (!IsStorableKey(key.c_str())) {
            error = "the key \"" + key + "\" cannot be stored";
            return false;
        }
        session.SetValue(key.c_str(), text);
    }
    std::string why;
    if (!SaveStoreFile(path_, session.Store(), why)) {
        error = "cannot write the store " + path_ + " (" + why + "); nothing was changed";
        return false;
    }
    return true;
}

} // namespace nimbora::shell
