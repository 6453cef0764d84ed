/*
 * Locates modules relative to the running executable and loads one after checking who could have
 * changed it. OpenModuleEntry builds the path, resolves links, has the resolved file and its
 * folder checked, and passes that same resolved path to the loader. Failures travel back as text
 * in the result, and no state is kept here between calls.
 */
#include "shell/app/ModuleLoader.h"

#include "shell/store/GlibText.h"

#include <cstdlib>
#include <dlfcn.h>
#include <glib.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbora::shell {
namespace {

// Owned by root or by us, and writable by nobody else; a group may write only when it is
// root's or our own primary group (user-private groups).
bool Trusted(const struct stat& info) {
    const uid_t user = geteuid();
    if (info.st_uid != 0 && info.st_uid != user) {
        return false;
    }
    if (info.st_mode & S_IWOTH) {
        return false;
    }
    return !(info.st_mode & S_IWGRP) || info.st_gid == 0 || info.st_gid == getegid();
}

// Why the module at `path` (canonical) must not be opened; empty when it may.
std::string Refusal(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return "it is not there";
    }
    if (!S_ISREG(info.st_mode)) {
        return "it is not a file";
    }
    if (!Trusted(info)) {
        return "others than its owner may change it (or its owner is neither root nor you)";
    }
    // Whoever can write to the folder can replace the file in it, so the file's own mode is not
    // enough.
    GCharPtr folder(g_path_get_dirname(path.c_str()));
    struct stat folderInfo {};
    if (stat(folder.get(), &folderInfo) != 0 || !Trusted(folderInfo)) {
        return std::string("others than its owner may change its folder ") + folder.get();
    }
    return {};
}

} // namespace

std::string ModuleFolder() {
    GCharPtr program(g_file_read_link("/proc/self/exe", nullptr));
    if (!program) {
        return {};
    }
    GCharPtr bin(g_path_get_dirname(program.get()));
    // The ".." is removed by the canonicalizing below: /opt/v/bin/veskel leads to
    // /opt/v/lib/veskel/modules.
    GCharPtr folder(g_build_filename(bin.get(), "..", "lib", "veskel", "modules", nullptr));
    GCharPtr canonical(g_canonicalize_filename(folder.get(), nullptr));
    return canonical.get();
}

std::string ModulePath(const std::string& file) {
    const std::string folder = ModuleFolder();
    // An unknown folder must stay an empty path; joining it with the file name would point into
    // the root folder.
    return folder.empty() ? std::string() : folder + "/" + file;
}

bool ModuleInstalled(const std::string& file) {
    const std::string path = ModulePath(file);
    return !path.empty() && g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR);
}

base::Result<void*> OpenModuleEntry(const std::string& file, const char* entry) {
    const std::string path = ModulePath(file);
    if (path.empty()) {
        return base::Fail("the module " + file +
                          " cannot be found: the program's own path is unknown");
    }
    // The file itself, not a link that someone else may point elsewhere later.
    std::unique_ptr<char, decltype(&free)> real(realpath(path.c_str(), nullptr), &free);
    // When realpath fails, for example because the file is missing, the unresolved path goes on to
    // Refusal, whose stat then supplies the reason.
    const std::string target = real ? real.get() : path;
    if (const std::string refusal = Refusal(target); !refusal.empty()) {
        return base::Fail("the module " + path + " is not opened: " + refusal);
    }
    // RTLD_NOW makes unresolved functions fail here instead of at their first call. RTLD_NODELETE
    // keeps the code mapped, so the returned entry stays valid although the handle is not kept.
    void* handle = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* why = dlerror();
        return base::Fail("the module " + path +
                          " does not load: " + (why ? why : "unknown error"));
    }
    void* function = dlsym(handle, entry);
    // A null address counts as a missing entry, so a successful result is never null.
    if (!function) {
        return base::Fail("the module " + path + " has no " + entry);
    }
    return function;
}

} // namespace nimbora::shell
