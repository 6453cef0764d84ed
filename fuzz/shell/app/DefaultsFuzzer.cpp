// Defaults files, as shipped beside a plug-in and read when a store is new, with any content,
// against the real plug-in's settings table and a skin in a private folder. A file that seeds
// gives a store in which every key is one of the plug-in's value rows with a value of its
// kind (or the scrambled password beside its mark, as the store's contract has it), and
// pictures and folders as absolute paths within the plug-in's buffer; a file that is refused
// says why and leaves no store behind.

#include "base/store/StoreContract.h"
#include "shell/app/SeedStore.h"
#include "shell/settings/SettingValue.h"
#include "shell/settings/SettingsModel.h"
#include "shell/store/StoreFile.h"
#include "shell/store/ValueText.h"

#include <cairo.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <glib.h>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace nimbora::shell;

const TPluginInfo* info = nullptr;
std::optional<nimbora::shell::SettingsModel> model;
std::string folder;
std::string defaultsPath;
std::string storePath;

void Check(bool condition, const char* what, const std::string& detail = {}) {
    if (!condition) {
        std::fprintf(stderr, "defaults fuzzer: %s %s\n", what, detail.c_str());
        std::abort();
    }
}

void WritePng(const std::string& path) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 6);
    Check(cairo_surface_write_to_png(image, path.c_str()) == CAIRO_STATUS_SUCCESS, "no picture");
    cairo_surface_destroy(image);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    void* plugin = dlopen(NIMBORA_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr) {
        Check(false, "the plug-in does not load", dlerror());
    }
    const auto getInfo = reinterpret_cast<TGetPluginInfo>(dlsym(plugin, "GetPluginInfo"));
    Check(getInfo != nullptr, "no GetPluginInfo");
    info = getInfo();
    nimbora::base::Result<nimbora::shell::SettingsModel> built =
        nimbora::shell::SettingsModel::Build(info);
    Check(built.Ok(), "no settings model", built.Ok() ? "" : built.Error());
    model = std::move(built).Value();

    // A skin as the shipped defaults name it: pictures and an icon folder beside the file.
    char pattern[] = "/tmp/nimbora-defaults-fuzz-XXXXXX";
    Check(mkdtemp(pattern) != nullptr, "no temporary folder");
    folder = pattern;
    Check(::mkdir((folder + "/skin").c_str(), 0700) == 0, "no skin folder");
    Check(::mkdir((folder + "/skin/icons").c_str(), 0700) == 0, "no icon folder");
    WritePng(folder + "/skin/back.png");
    WritePng(folder + "/skin/hint.png");
    WritePng(folder + "/skin/icons/0.png");
    defaultsPath = folder + "/plugin.defaults";
    storePath = folder + "/config/plugin.ini";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nimbora;
    {
        std::ofstream out(defaultsPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string message;
    const SeedOutcome outcome = SeedNewStore(defaultsPath, *info, storePath, message);
    struct stat status {};
    const bool stored = ::stat(storePath.c_str(), &status) == 0;
    if (outcome != SeedOutcome::Seeded) {
        Check(outcome == SeedOutcome::Refused, "a new store counted as in use");
        Check(!message.empty(), "refused without a reason");
        Check(!stored, "a refused file left a store");
        return 0;
    }
    Check(stored, "seeded, but no store");
    const LoadedStore store = LoadStoreBytes(ReadFile(storePath));
    Check(store.State == StoreFileState::Parsed, "the new store does not parse");
    gsize count = 0;
    gchar** keys = g_key_file_get_keys(store.Keys.get(), info->Section, &count, nullptr);
    const auto valueOf = [&](const char* key) {
        gchar* text = g_key_file_get_value(store.Keys.get(), info->Section, key, nullptr);
        const std::string value = text != nullptr ? text : "";
        g_free(text);
        return value;
    };
    for (gsize i = 0; keys != nullptr && i < count; ++i) {
        const std::string value = valueOf(keys[i]);
        if (keys[i] == store::kScrambledPasswordKey) {
            // The password as the plug-in keeps it: the mark under the password's own key,
            // the scrambled text here, never a zero byte.
            const SettingRow* password = model->Find(store::kPasswordKey);
            Check(password != nullptr && password->Secret, "a scrambled password without its row");
            Check(valueOf(password->Key.c_str()) == store::kPasswordMark,
                  "a scrambled password whose row holds no mark", value);
            Check(DecodeText(value).find('\0') == std::string::npos, "a zero in the scramble");
            continue;
        }
        const SettingRow* row = model->Find(keys[i]);
        Check(row != nullptr && row->HoldsValue, "a key that is no setting", keys[i]);
        Check(ValueFromStoreText(*row, value).has_value(), "a value not of its kind", keys[i]);
        if (row->Kind == skPictureFile || row->Kind == skFolder) {
            const std::optional<SettingValue> path = ValueFromStoreText(*row, value);
            const std::string* bytes = std::get_if<std::string>(&*path);
            Check(bytes != nullptr && !bytes->empty() && (*bytes)[0] == '/' &&
                      bytes->size() <= store::kMaxPathBytes,
                  "a path that is not absolute or too long", value);
        }
    }
    g_strfreev(keys);
    ::unlink(storePath.c_str());
    return 0;
}
