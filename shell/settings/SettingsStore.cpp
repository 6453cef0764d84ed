/*
 * Reads and writes one section of a key file. Each call loads the file afresh into a StoreSession
 * of its own, so nothing parsed is kept from one call to the next. Write changes the session in
 * memory and saves it as its last step, under one StoreLock, so a failure before that leaves the
 * store file alone.
 */
#include "shell/settings/SettingsStore.h"

#include "shell/store/StoreFile.h"
#include "shell/store/StoreLock.h"
#include "shell/store/StoreSession.h"

namespace nimbora::shell {

base::Result<std::map<std::string, std::string>> SettingsStore::Read() const {
    if (!IsStorableSection(section_.c_str())) {
        return base::Fail("the plug-in names no usable settings section");
    }
    LoadedStore loaded = LoadStoreFile(path_);
    if (loaded.State == StoreFileState::Unreadable) {
        return base::Fail("the store " + path_ + " " + loaded.Problem);
    }
    std::map<std::string, std::string> values;
    gsize count = 0;
    // Listed before the move below, which hands the key file to the session. A section the file
    // lacks gives null here, so the loop is skipped and the result is empty.
    gchar** keys = g_key_file_get_keys(loaded.Keys.get(), section_.c_str(), &count, nullptr);
    StoreSession session(std::move(loaded));
    session.FindSection(section_.c_str(), false);
    for (gsize i = 0; keys && i < count; ++i) {
        if (std::optional<std::string> text = session.Value(keys[i])) {
            values.emplace(keys[i], std::move(*text));
        }
    }
    g_strfreev(keys);
    return values;
}

base::Result<void>
SettingsStore::Write(const std::vector<std::pair<std::string, std::string>>& values) const {
    if (!IsStorableSection(section_.c_str())) {
        return base::Fail("the plug-in names no usable settings section");
    }
    // Held from the load to the save: a change another writer makes meanwhile waits, and
    // is not lost to this save.
    const StoreLock lock(path_);
    if (!lock.Held()) {
        return base::Fail("cannot lock the store " + path_ + ": " + lock.Problem() +
                          "; nothing was changed");
    }
    LoadedStore loaded = LoadStoreFile(path_);
    // A missing file, or one that is no key file, passes this test with an empty key file, and the
    // values go into that.
    if (loaded.State == StoreFileState::Unreadable) {
        return base::Fail("the store " + path_ + " " + loaded.Problem + ", so it is not replaced");
    }
    StoreSession session(std::move(loaded));
    session.FindSection(section_.c_str(), true);
    for (const auto& [key, text] : values) {
        // A refused key ends the call before the save, so pairs set earlier in the loop vanish
        // with the session.
        if (!IsStorableKey(key.c_str())) {
            return base::Fail("the key \"" + key + "\" cannot be stored");
        }
        session.SetValue(key.c_str(), text);
    }
    if (const base::Result<void> saved = SaveStoreFile(path_, session.Store()); !saved) {
        return base::Fail("cannot write the store " + path_ + " (" + saved.Error() +
                          "); nothing was changed");
    }
    return {};
}

} // namespace nimbora::shell
