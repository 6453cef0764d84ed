#include "shell/app/SeedStore.h"

#include "shell/store/StoreFile.h"
#include "shell/store/ValueText.h"
#include "shell/veskelex/Picture.h"

#include <glib.h>
#include <memory>
#include <optional>
#include <vector>

namespace nimbora {
namespace {

constexpr const char* kSkinGroup = "Skin";
constexpr const char* kSkinFolderKey = "Folder";
// Plug-ins read picture and folder settings into buffers of 261 bytes.
constexpr std::size_t kMaxPathBytes = 260;

struct GFree {
    void operator()(void* memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct StrvFree {
    void operator()(gchar** list) const { g_strfreev(list); }
};
using StrvPtr = std::unique_ptr<gchar*, StrvFree>;

std::string Joined(const std::string& folder, const std::string& path) {
    if (g_path_is_absolute(path.c_str())) {
        return path;
    }
    GCharPtr joined(g_build_filename(folder.c_str(), path.c_str(), nullptr));
    GCharPtr canonical(g_canonicalize_filename(joined.get(), nullptr));
    return canonical.get();
}

std::string FolderOf(const std::string& path) {
    GCharPtr absolute(g_canonicalize_filename(path.c_str(), nullptr));
    GCharPtr folder(g_path_get_dirname(absolute.get()));
    return folder.get();
}

// Read as the window library reads skin pictures, so that seeding takes what a window shows.
bool IsReadablePng(const std::string& path) {
    return LoadPng(path.c_str()) != nullptr;
}

const TSettingItem* FindSetting(const TPluginInfo& info, const char* key) {
    for (std::int32_t i = 0; i < info.ItemCount && info.Items; ++i) {
        const TSettingItem& item = info.Items[i];
        if (item.Key && item.Kind != skSectionHeading && item.Kind != skGroupHeading &&
            std::string_view(item.Key) == key) {
            return &item;
        }
    }
    return nullptr;
}

// The value as the store should hold it, or nothing with `problem` set.
std::optional<std::string> CheckedValue(const TSettingItem& item, const std::string& raw,
                                        const std::string& skinFolder, std::string& problem) {
    switch (item.Kind) {
    case skNumber:
    case skTransparency:
        if (!ParseInt(raw)) {
            problem = "is not a number";
            return std::nullopt;
        }
        return raw;
    case skList: {
        const std::optional<std::int32_t> index = ParseInt(raw);
        if (!index || *index < 0 || *index > item.MaxIndex) {
            problem = "is not a choice from 0 to " + std::to_string(item.MaxIndex);
            return std::nullopt;
        }
        return raw;
    }
    case skPoint:
        if (!ParsePoint(raw)) {
            problem = "is not a point X,Y";
            return std::nullopt;
        }
        return raw;
    case skRectangle:
        if (!ParseRect(raw)) {
            problem = "is not a rectangle LEFT,TOP,RIGHT,BOTTOM";
            return std::nullopt;
        }
        return raw;
    case skFont:
        if (!ParseFont(raw)) {
            problem = "is not a font FACE,SIZE,STYLE,CHARSET,#COLOUR,EFFECT,#COLOUR";
            return std::nullopt;
        }
        return raw;
    case skPictureFile:
    case skFolder: {
        const std::string relative = DecodeText(raw);
        if (relative.empty()) {
            problem = "names no file";
            return std::nullopt;
        }
        const std::string path = Joined(skinFolder, relative);
        if (path.size() > kMaxPathBytes) {
            problem = "names " + path + ", longer than the " + std::to_string(kMaxPathBytes) +
                      " bytes a plug-in reads";
            return std::nullopt;
        }
        if (item.Kind == skFolder && !g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
            problem = "names the folder " + path + ", which does not exist";
            return std::nullopt;
        }
        if (item.Kind == skPictureFile && !IsReadablePng(path)) {
            problem = "names " + path + ", which is missing or not a PNG picture";
            return std::nullopt;
        }
        return EncodeText(path);
    }
    default:
        return raw; // texts, and kinds the shell does not interpret
    }
}

bool StoreIsNew(const LoadedStore& store) {
    if (store.state == StoreFileState::Missing) {
        return true;
    }
    if (store.state != StoreFileState::Parsed) {
        return false;
    }
    gsize groups = 0;
    StrvPtr names(g_key_file_get_groups(store.keys.get(), &groups));
    return groups == 0;
}

} // namespace

std::string DefaultsPathFor(const std::string& pluginPath) {
    const std::string base =
        pluginPath.ends_with(".so") ? pluginPath.substr(0, pluginPath.size() - 3) : pluginPath;
    return base + ".defaults";
}

SeedOutcome SeedNewStore(const std::string& defaultsPath, const TPluginInfo& info,
                         const std::string& storePath, std::string& message) {
    if (!g_file_test(defaultsPath.c_str(), G_FILE_TEST_EXISTS)) {
        return SeedOutcome::NoDefaults;
    }
    LoadedStore store = LoadStoreFile(storePath);
    if (!StoreIsNew(store)) {
        return SeedOutcome::StoreInUse;
    }
    const auto refuse = [&](const std::string& why) {
        message = defaultsPath + ": " + why + "; the store starts empty";
        return SeedOutcome::Refused;
    };
    if (!info.Section || !*info.Section) {
        return refuse("the plug-in names no settings section");
    }
    const std::string section = info.Section;

    KeyFilePtr defaults(g_key_file_new());
    GError* error = nullptr;
    if (!g_key_file_load_from_file(defaults.get(), defaultsPath.c_str(), G_KEY_FILE_NONE, &error)) {
        const std::string why = error ? error->message : "unreadable";
        g_clear_error(&error);
        return refuse("not a key file (" + why + ")");
    }
    gsize groupCount = 0;
    StrvPtr groups(g_key_file_get_groups(defaults.get(), &groupCount));
    for (gsize i = 0; i < groupCount; ++i) {
        const std::string group = groups.get()[i];
        if (group != kSkinGroup && group != section) {
            return refuse("unknown group [" + group + "] (the plug-in's section is [" + section +
                          "])");
        }
    }
    if (!g_key_file_has_group(defaults.get(), section.c_str())) {
        return refuse("no group [" + section + "]");
    }

    std::string skinFolder = FolderOf(defaultsPath);
    if (g_key_file_has_group(defaults.get(), kSkinGroup)) {
        GCharPtr folder(g_key_file_get_value(defaults.get(), kSkinGroup, kSkinFolderKey, nullptr));
        if (!folder) {
            return refuse("[Skin] has no Folder");
        }
        skinFolder = Joined(skinFolder, DecodeText(folder.get()));
        if (!g_file_test(skinFolder.c_str(), G_FILE_TEST_IS_DIR)) {
            return refuse("the skin folder " + skinFolder + " does not exist");
        }
    }

    gsize keyCount = 0;
    StrvPtr keys(g_key_file_get_keys(defaults.get(), section.c_str(), &keyCount, nullptr));
    std::vector<std::pair<std::string, std::string>> values;
    for (gsize i = 0; i < keyCount; ++i) {
        const char* key = keys.get()[i];
        const TSettingItem* item = FindSetting(info, key);
        if (!item) {
            return refuse(std::string("\"") + key + "\" is not a setting of the plug-in");
        }
        GCharPtr raw(g_key_file_get_value(defaults.get(), section.c_str(), key, nullptr));
        std::string problem;
        const std::optional<std::string> value =
            CheckedValue(*item, raw ? raw.get() : "", skinFolder, problem);
        if (!value) {
            return refuse(std::string(key) + " " + problem);
        }
        values.emplace_back(key, *value);
    }

    for (const auto& [key, value] : values) {
        g_key_file_set_value(store.keys.get(), section.c_str(), key.c_str(), value.c_str());
    }
    if (!SaveStoreFile(storePath, store)) {
        message = "cannot write the new store " + storePath;
        return SeedOutcome::Refused;
    }
    message = "a new store " + storePath + " with the defaults of " + defaultsPath;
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
    if (outcome == SeedOutcome::Seeded || outcome == SeedOutcome::Refused) {
        err << "veskel: " << message << "\n";
    }
}

} // namespace nimbora
