/*
 * Reads the town search group of the defaults file into a plan for the dialog. A file that can't
 * be read or parsed, or that lacks the group, returns the plan as constructed, with no message.
 * The service starts as the package's default and gives way to the store's value only when that
 * names a loopback address.
 */
#include "shell/app/TownChooserSetup.h"

#include "shell/app/DefaultsFile.h"
#include "shell/store/GlibText.h"
#include "shell/store/RegularFile.h"
#include "shell/store/StoreFile.h"
#include "shell/store/ValueText.h"

#include <glib.h>
#include <memory>
#include <sstream>

namespace nimbora::shell {
namespace {

// A missing key and an empty one both give "", so callers need one test for both.
std::string ValueOf(GKeyFile* file, const char* group, const char* key) {
    GCharPtr value(g_key_file_get_value(file, group, key, nullptr));
    return value ? value.get() : "";
}

// "127.0.0.1:PORT" or "localhost:PORT" (the service listens on loopback only).
bool IsLoopbackService(const std::string& text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        return false;
    }
    const std::string host = text.substr(0, colon);
    const std::optional<std::int32_t> port = ParseInt(text.substr(colon + 1));
    return (host == "127.0.0.1" || host == "localhost") && port && *port > 0 && *port < 65536;
}

} // namespace

TownChooserPlan TownChooserOf(const std::string& defaultsPath, const std::string& storePath,
                              const std::string& section) {
    TownChooserPlan plan;
    RegularFile file = RegularFile::Open(defaultsPath, kMaxDefaultsBytes, true);
    std::string bytes;
    if (!file.Ok() || !file.ReadAll(bytes)) {
        return plan;
    }
    KeyFilePtr defaults(g_key_file_new());
    if (!g_key_file_load_from_data(defaults.get(), bytes.data(), bytes.size(), G_KEY_FILE_NONE,
                                   nullptr) ||
        !g_key_file_has_group(defaults.get(), kTownSearchGroup)) {
        return plan;
    }
    std::istringstream keys(ValueOf(defaults.get(), kTownSearchGroup, "Keys"));
    std::string key;
    // Empty parts are skipped, so "a,,b" gives two keys. Spaces are not trimmed: in "a, b" the
    // second key would begin with a space.
    while (std::getline(keys, key, ',')) {
        if (!key.empty()) {
            plan.Keys.push_back(key);
        }
    }
    const std::string language = ValueOf(defaults.get(), kTownSearchGroup, "Language");
    // Any text other than "ru", a missing one included, means English.
    plan.Language = language == "ru" ? "ru" : "en";
    plan.ZoneTown = ParseInt(ValueOf(defaults.get(), kTownSearchGroup, "ZoneTown")).value_or(0);
    plan.Service = ValueOf(defaults.get(), kTownSearchGroup, "DefaultService");
    const std::string serviceKey = ValueOf(defaults.get(), kTownSearchGroup, "Service");
    if (!serviceKey.empty()) {
        const LoadedStore store = LoadStoreFile(storePath);
        // The key file returns the raw stored text, so it is decoded before it is tested and used.
        // A missing value, or an address on another host, leaves DefaultService in place.
        GCharPtr named(
            g_key_file_get_value(store.Keys.get(), section.c_str(), serviceKey.c_str(), nullptr));
        if (named && IsLoopbackService(DecodeText(named.get()))) {
            plan.Service = DecodeText(named.get());
        }
    }
    return plan;
}

} // namespace nimbora::shell
