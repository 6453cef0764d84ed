#include "shell/app/PluginLookup.h"

#include <glib.h>
#include <memory>
#include <vector>

namespace nimbora {
namespace {

struct GFree {
    void operator()(void* memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

std::string ProgramFolder() {
    GCharPtr program(g_file_read_link("/proc/self/exe", nullptr));
    if (!program) {
        return {};
    }
    GCharPtr folder(g_path_get_dirname(program.get()));
    return folder.get();
}

std::vector<std::string> SearchFolders() {
    std::vector<std::string> folders;
    if (const char* path = g_getenv("VESKEL_PLUGIN_PATH")) {
        gchar** parts = g_strsplit(path, ":", -1);
        for (gchar** part = parts; *part; ++part) {
            if (g_path_is_absolute(*part)) {
                folders.emplace_back(*part);
            }
        }
        g_strfreev(parts);
    }
    if (std::string installed = InstalledPluginFolder(); !installed.empty()) {
        folders.push_back(std::move(installed));
    }
    return folders;
}

} // namespace

std::string InstalledPluginFolder() {
    const std::string bin = ProgramFolder();
    if (bin.empty()) {
        return {};
    }
    GCharPtr folder(g_build_filename(bin.c_str(), "..", "lib", "veskel", "plugins", nullptr));
    GCharPtr canonical(g_canonicalize_filename(folder.get(), nullptr));
    return canonical.get();
}

std::optional<std::string> FindPlugin(const std::string& argument, std::string& error) {
    if (argument.find('/') != std::string::npos || argument.ends_with(".so") || argument.empty()) {
        return argument;
    }
    const std::vector<std::string> folders = SearchFolders();
    for (const std::string& folder : folders) {
        for (const std::string& file : {"lib" + argument + ".so", argument + ".so"}) {
            GCharPtr path(g_build_filename(folder.c_str(), file.c_str(), nullptr));
            if (g_file_test(path.get(), G_FILE_TEST_IS_REGULAR)) {
                return std::string(path.get());
            }
        }
    }
    if (g_file_test(argument.c_str(), G_FILE_TEST_IS_REGULAR)) {
        return "./" + argument;
    }
    error = "no plug-in \"" + argument + "\": neither lib" + argument + ".so nor " + argument +
            ".so is in";
    if (folders.empty()) {
        error += " any plug-in folder";
    }
    for (std::size_t i = 0; i < folders.size(); ++i) {
        error += (i ? ", " : " ") + folders[i];
    }
    return std::nullopt;
}

} // namespace nimbora
