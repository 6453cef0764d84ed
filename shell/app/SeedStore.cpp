/*
 * Fills a plug-in's settings store, once, from a defaults file that lies beside the plug-in.
 * SeedNewStoreAndReport derives the file's path and reports the outcome; SeedNewStore does the
 * work under the store's lock. It checks every value of the section and of all country groups
 * before it changes the loaded store, so a bad entry refuses the file as a whole. Values the store
 * already has win over the user's country group, which wins over the section. A mark saved with
 * the values keeps later starts from seeding again.
 */
#include "shell/app/SeedStore.h"

#include "base/text/ControlText.h"
#include "base/text/LocaleCountry.h"
#include "shell/app/DefaultsFile.h"
#include "shell/settings/SettingValue.h"
#include "shell/settings/SettingsModel.h"
#include "shell/settings/TerminalText.h"
#include "shell/store/GlibText.h"
#include "shell/store/RegularFile.h"
#include "shell/store/StoreFile.h"
#include "shell/store/StoreLock.h"
#include "shell/store/StoreSession.h"
#include "shell/store/ValueText.h"
#include "shell/veskelex/Picture.h"

#include <algorithm>
#include <glib.h>
#include <memory>
#include <optional>
#include <vector>

namespace nimbora::shell {
namespace {

// An optional group; its Folder is where relative picture and folder values start, instead of the
// folder of the defaults file.
constexpr const char* kSkinGroup = "Skin";
constexpr const char* kSkinFolderKey = "Folder";
// The mark of a store that took its plug-in's defaults, in a group of the shell's own.
constexpr const char* kSeededGroup = "Veskel";
constexpr const char* kSeededKey = "Seeded";
// Groups "[Country US LR MM]" hold the values for the countries named; "[Country *]" those
// for any other country.
constexpr std::string_view kCountryGroupPrefix = "Country ";

// GLib hands over the lists of groups and keys as arrays the caller owns; g_strfreev frees the
// strings and the array together.
struct StrvFree {
    void operator()(gchar** list) const { g_strfreev(list); }
};
using StrvPtr = std::unique_ptr<gchar*, StrvFree>;

// An absolute path comes back as it is. A relative one is put after the folder and its "." and
// ".." parts are resolved: "/p/skin" and "../pics/a.png" give "/p/pics/a.png".
std::string Joined(const std::string& folder, const std::string& path) {
    if (g_path_is_absolute(path.c_str())) {
        return path;
    }
    GCharPtr joined(g_build_filename(folder.c_str(), path.c_str(), nullptr));
    GCharPtr canonical(g_canonicalize_filename(joined.get(), nullptr));
    return canonical.get();
}

// Made absolute before the last part is cut off, since the folder of a bare "blue.defaults" would
// otherwise be just "." and change with the current directory.
std::string CanonicalFolderOf(const std::string& path) {
    GCharPtr absolute(g_canonicalize_filename(path.c_str(), nullptr));
    GCharPtr folder(g_path_get_dirname(absolute.get()));
    return folder.get();
}

// Read as the window library reads skin pictures, so that seeding takes what a window shows.
bool IsReadablePng(const std::string& path) {
    return LoadPng(path.c_str()) != nullptr;
}

// The value as the store should hold it, or a failure saying what is wrong. Values are
// checked by the rule every writer of a setting uses (SettingValue.h); pictures and folders
// are first made absolute against the skin and must exist.
base::Result<std::string> CheckedValue(const SettingRow& row, const std::string& raw,
                                       const std::string& skinFolder) {
    std::optional<SettingValue> value;
    if (row.Kind == skPictureFile || row.Kind == skFolder) {
        const std::string relative = DecodeText(raw);
        if (relative.empty()) {
            return base::Fail(row.Key + " names no file");
        }
        const std::string path = Joined(skinFolder, relative);
        // Measured after joining, because a short relative name can grow past the limit once the
        // skin folder is in front of it.
        if (path.size() > kMaxPathBytes) {
            return base::Fail(row.Key + " names " + path + ", longer than the " +
                              std::to_string(kMaxPathBytes) + " bytes a plug-in reads");
        }
        if (row.Kind == skFolder && !g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
            return base::Fail(row.Key + " names the folder " + path + ", which does not exist");
        }
        if (row.Kind == skPictureFile && !IsReadablePng(path)) {
            return base::Fail(row.Key + " names " + path +
                              ", which is missing or not a PNG picture");
        }
        value = path;
    } else {
        value = ValueFromStoreText(row, raw);
        if (!value) {
            return base::Fail(row.Key + " is not " + ExpectedForm(row));
        }
    }
    // Paths pass this check too, in their absolute form, so both branches end at the same rule.
    if (base::Result<void> checked = CheckValue(row, *value); !checked) {
        return std::move(checked).Failed();
    }
    return StoreTextOf(*value);
}

// The prefix ends in a space, so a group called just "Country" is no country group and has to pass
// as a known group or be refused.
bool IsCountryGroup(const std::string& group) {
    return group.starts_with(kCountryGroupPrefix);
}

// The countries a country group names ("*" among them for any other).
std::vector<std::string> CountriesOf(const std::string& group) {
    std::vector<std::string> countries;
    const std::string list = group.substr(kCountryGroupPrefix.size());
    std::size_t at = 0;
    while (at < list.size()) {
        // The end of the text closes the last name as a space would. For "US LR MM" the ends are
        // 2, 5 and 8, and at goes 0, 3, 6, 9, which ends the loop. Two spaces in a row give end
        // equal to at, and no empty name is added.
        const std::size_t end = std::min(list.find(' ', at), list.size());
        if (end > at) {
            countries.push_back(list.substr(at, end - at));
        }
        at = end + 1;
    }
    return countries;
}

// The country group for the user's country: the one that names it, else the one of any
// other country; none when the locale names no country.
std::optional<std::string> GroupForCountry(const std::vector<std::string>& groups,
                                           const std::string& country) {
    if (country.empty()) {
        return std::nullopt;
    }
    std::optional<std::string> others;
    for (const std::string& group : groups) {
        for (const std::string& named : CountriesOf(group)) {
            if (named == country) {
                return group;
            }
            // Only remembered, not returned, since a later group may still name the country
            // itself. Of several groups with "*" the first one counts.
            if (named == "*" && !others) {
                others = group;
            }
        }
    }
    return others;
}

// GLib answers FALSE for a missing group or key as well as for a value that is no boolean, so a
// store without the mark counts as not seeded.
bool WasSeeded(const LoadedStore& store) {
    return g_key_file_get_boolean(store.Keys.get(), kSeededGroup, kSeededKey, nullptr);
}

} // namespace

// Swaps the ending: "/p/blue.so" gives "/p/blue.defaults". A name with another ending keeps it, so
// "/p/blue.so.1" gives "/p/blue.so.1.defaults".
std::string DefaultsPathFor(const std::string& pluginPath) {
    const std::string base =
        pluginPath.ends_with(".so") ? pluginPath.substr(0, pluginPath.size() - 3) : pluginPath;
    return base + ".defaults";
}

// Sets message only for Seeded and Refused; for NoDefaults and StoreInUse it stays as the caller
// passed it. The store file is written by the single save near the end, so a refusal before that
// has saved nothing.
SeedOutcome SeedNewStore(const std::string& defaultsPath, const TPluginInfo& info,
                         const std::string& storePath, std::string& message) {
    RegularFile file = RegularFile::Open(defaultsPath, kMaxDefaultsBytes, true);
    if (file.State() == RegularFileState::Missing) {
        return SeedOutcome::NoDefaults;
    }
    // The reason can quote group names, keys and paths taken from the defaults file, so its
    // control characters are escaped before the message is shown.
    const auto refuse = [&](const std::string& why) {
        message = defaultsPath + ": " + text::EscapeControls(why, text::StrayHighBytes::Escape) +
                  "; the store is not seeded";
        return SeedOutcome::Refused;
    };
    std::string bytes;
    if (!file.Ok() || !file.ReadAll(bytes)) {
        return refuse(file.Problem());
    }
    // From the load to the save: no other writer's change is lost meanwhile.
    const StoreLock lock(storePath);
    // Worded without refuse, which would put the blame on the defaults file by starting with its
    // path.
    if (!lock.Held()) {
        message =
            "cannot lock the store " + storePath + ": " + lock.Problem() + "; it is not seeded";
        return SeedOutcome::Refused;
    }
    LoadedStore store = LoadStoreFile(storePath);
    // Asked under the lock, so that of two starts at once the second finds the mark the first has
    // saved. A store that exists but has no mark goes on and is filled in below.
    if (store.State == StoreFileState::Unreadable || store.State == StoreFileState::NotAKeyFile ||
        WasSeeded(store)) {
        return SeedOutcome::StoreInUse;
    }
    const base::Result<SettingsModel> built = SettingsModel::Build(&info);
    if (!built) {
        return refuse("the plug-in's settings table cannot be used (" + built.Error() + ")");
    }
    // Points into built, which lives until the function returns; groupValues below uses it.
    const SettingsModel* model = &built.Value();
    if (!IsStorableSection(model->Section().c_str())) {
        return refuse("the plug-in names no settings section");
    }
    const std::string section = model->Section();

    KeyFilePtr defaults(g_key_file_new());
    GError* failure = nullptr;
    if (!g_key_file_load_from_data(defaults.get(), bytes.data(), bytes.size(), G_KEY_FILE_NONE,
                                   &failure)) {
        // Copied before g_clear_error frees the message.
        const std::string why = failure ? failure->message : "unreadable";
        g_clear_error(&failure);
        return refuse("not a key file (" + why + ")");
    }
    gsize groupCount = 0;
    StrvPtr groups(g_key_file_get_groups(defaults.get(), &groupCount));
    std::vector<std::string> countryGroups;
    for (gsize i = 0; i < groupCount; ++i) {
        const std::string group = groups.get()[i];
        if (IsCountryGroup(group)) {
            // A misspelt group name is refused here instead of being passed over in silence. The
            // windows and town search groups are let through, but their values are not copied into
            // the store below.
            countryGroups.push_back(group);
        } else if (group != kSkinGroup && group != kWindowsGroup && group != kTownSearchGroup &&
                   group != section) {
            return refuse("unknown group [" + group + "] (the plug-in's section is [" + section +
                          "])");
        }
    }
    // Needed even when country groups are present, since their values only replace or add to those
    // of the section.
    if (!g_key_file_has_group(defaults.get(), section.c_str())) {
        return refuse("no group [" + section + "]");
    }

    std::string skinFolder = CanonicalFolderOf(defaultsPath);
    if (g_key_file_has_group(defaults.get(), kSkinGroup)) {
        GCharPtr folder(g_key_file_get_value(defaults.get(), kSkinGroup, kSkinFolderKey, nullptr));
        if (!folder) {
            return refuse("[Skin] has no Folder");
        }
        // Relative to the folder of the defaults file: for "/p/blue.defaults" a Folder of
        // "skins/blue" gives "/p/skins/blue", and a picture "a.png" is then looked for as
        // "/p/skins/blue/a.png".
        skinFolder = Joined(skinFolder, DecodeText(folder.get()));
        if (!g_file_test(skinFolder.c_str(), G_FILE_TEST_IS_DIR)) {
            return refuse("the skin folder " + skinFolder + " does not exist");
        }
    }

    struct Seed {
        std::string Key;
        std::string Text;
        std::string ScrambledKey; // a password's: it goes there scrambled, the key holds "***"
    };
    // The values of one group, each checked; a problem refuses the whole file.
    const auto groupValues = [&](const std::string& group,
                                 std::vector<Seed>& values) -> base::Result<void> {
        gsize keyCount = 0;
        StrvPtr keys(g_key_file_get_keys(defaults.get(), group.c_str(), &keyCount, nullptr));
        for (gsize i = 0; i < keyCount; ++i) {
            const char* key = keys.get()[i];
            // The key must be in the plug-in's own settings table, so a misspelt key refuses the
            // file and never reaches the store.
            const SettingRow* row = model->Find(key);
            if (!row) {
                return base::Fail(std::string("\"") + key + "\" is not a setting of the plug-in");
            }
            GCharPtr raw(g_key_file_get_value(defaults.get(), group.c_str(), key, nullptr));
            base::Result<std::string> value = CheckedValue(*row, raw ? raw.get() : "", skinFolder);
            if (!value) {
                return std::move(value).Failed();
            }
            const std::string_view scrambledKey = ScrambledSecretKeyOf(*row);
            // CheckedValue returns store text, so the password is decoded before it is scrambled,
            // and the result is turned into store text again. An empty password is not scrambled
            // and is kept like a plain value.
            const std::string password = DecodeText(value.Value());
            if (!scrambledKey.empty() && !password.empty()) {
                values.push_back(
                    {key, StoreTextOf(ScrambleSecret(password)), std::string(scrambledKey)});
            } else {
                values.push_back({key, value.Value(), ""});
            }
        }
        return {};
    };
    std::vector<Seed> values;
    if (const base::Result<void> taken = groupValues(section, values); !taken) {
        return refuse(taken.Error());
    }
    // Every country group is checked, whichever country this is; the user's country's values
    // take the place of the section's.
    const std::optional<std::string> ours =
        GroupForCountry(countryGroups, text::MeasurementCountry());
    for (const std::string& group : countryGroups) {
        std::vector<Seed> countryValues;
        if (const base::Result<void> taken = groupValues(group, countryValues); !taken) {
            return refuse("[" + group + "]: " + taken.Error());
        }
        // An empty ours equals no group, so without a matching country every group is checked and
        // none is used.
        if (group != ours) {
            continue;
        }
        for (Seed& seed : countryValues) {
            const auto same = std::find_if(values.begin(), values.end(), [&](const Seed& other) {
                return other.Key == seed.Key;
            });
            // With Town=A and Size=2 in the section and Town=B and Unit=1 in the country group,
            // the result is Town=B, Size=2, Unit=1. The whole seed is replaced, so a password's
            // text and its scrambled key stay together.
            if (same != values.end()) {
                *same = std::move(seed);
            } else {
                values.push_back(std::move(seed));
            }
        }
    }

    // What the user set before the first run (veskel config) stays; the defaults fill in
    // the rest.
    int taken = 0;
    for (const Seed& seed : values) {
        GKeyFile* stored = store.Keys.get();
        // A missing section counts as a missing key, so an empty store takes every value. Only the
        // setting's own key is asked for: if the user has set a password, the default's scrambled
        // text is not written either.
        if (!g_key_file_has_key(stored, section.c_str(), seed.Key.c_str(), nullptr)) {
            if (seed.ScrambledKey.empty()) {
                g_key_file_set_value(stored, section.c_str(), seed.Key.c_str(), seed.Text.c_str());
            } else {
                // The mask and the scrambled text are written as a pair, and the two count as one
                // setting in taken.
                g_key_file_set_value(stored, section.c_str(), seed.Key.c_str(),
                                     std::string(kMaskedSecret).c_str());
                g_key_file_set_value(stored, section.c_str(), seed.ScrambledKey.c_str(),
                                     seed.Text.c_str());
            }
            ++taken;
        }
    }
    // Set even when taken is 0, so that the next start stops at WasSeeded. It goes out in the same
    // save as the values.
    g_key_file_set_boolean(store.Keys.get(), kSeededGroup, kSeededKey, TRUE);
    if (const base::Result<void> saved = SaveStoreFile(storePath, store); !saved) {
        message =
            "cannot write the store " + storePath + " (" + saved.Error() + "); it is not seeded";
        return SeedOutcome::Refused;
    }
    // Each seed was either taken or found in the store already: 12 seeds with 9 taken leave 3
    // kept.
    const int kept = static_cast<int>(values.size()) - taken;
    message = "the store " + storePath + " took the defaults of " + defaultsPath +
              (kept > 0 ? " (" + std::to_string(kept) + " of its own settings kept)" : "");
    return SeedOutcome::Seeded;
}

void SeedNewStoreAndReport(const std::string& pluginPath, const TPluginInfo* info,
                           const std::string& storePath, std::ostream& err) {
    if (!info) {
        return;
    }
    std::string message;
    const SeedOutcome outcome =
        SeedNewStore(DefaultsPathFor(pluginPath), *info, storePath, message);
    // The other two outcomes stay silent, as they are the ordinary ones: a plug-in without a
    // defaults file, or a store seeded at an earlier start.
    if (outcome == SeedOutcome::Seeded || outcome == SeedOutcome::Refused) {
        err << "veskel: " << message << "\n";
    }
}

} // namespace nimbora::shell
