/*
 * Turns a command-line argument into a plug-in path and refuses files that another user could have
 * changed. An argument that looks like a path is taken as it is, while a bare name is searched for
 * through an ordered list of folders. Both ways end in the same ownership and permission check,
 * which covers the file, its folder and, for a link, the target's folder.
 */
#include "shell/app/PluginLookup.h"

#include "shell/store/GlibText.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace nimbora::shell {
namespace {

std::string ProgramFolder() {
    GCharPtr program(g_file_read_link("/proc/self/exe", nullptr));
    if (!program) {
        return {};
    }
    GCharPtr folder(g_path_get_dirname(program.get()));
    return folder.get();
}

// The order is the priority: folders from the environment come before the installed one, so they
// can supply another file of the same name.
std::vector<std::string> SearchFolders() {
    std::vector<std::string> folders;
    if (const char* path = g_getenv("VESKEL_PLUGIN_PATH")) {
        gchar** parts = g_strsplit(path, ":", -1);
        for (gchar** part = parts; *part; ++part) {
            // Relative parts are skipped, and so are empty ones: "/a::b" adds just "/a".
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

// What makes the file or folder at path one that someone else could change, or empty.
std::string Untrusted(const std::string& path, const char* what) {
    // stat follows links, so for a link this examines the file it leads to, not the link.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::string("the ") + what + " " + path + " cannot be examined (" +
               std::strerror(errno) + ")";
    }
    if (status.st_uid != ::getuid() && status.st_uid != 0) {
        return std::string("the ") + what + " " + path + " belongs to another user (uid " +
               std::to_string(status.st_uid) + ")";
    }
    if ((status.st_mode & S_IWOTH) != 0) {
        return std::string("the ") + what + " " + path + " can be written by anyone";
    }
    // Group write access is accepted for the user's own primary group; any other group is a fault,
    // even when root owns the file.
    if ((status.st_mode & S_IWGRP) != 0 && status.st_gid != ::getgid()) {
        return std::string("the ") + what + " " + path + " can be written by its group (gid " +
               std::to_string(status.st_gid) + ")";
    }
    return {};
}

// A name without a folder gives ".", so for "libx.so" the current folder is the one examined.
std::string FolderOf(const std::string& path) {
    GCharPtr folder(g_path_get_dirname(path.c_str()));
    return folder.get();
}

} // namespace

// Returns the first fault found, in the order file, folder, link target's folder.
std::string UntrustedPlugin(const std::string& path) {
    std::string fault = Untrusted(path, "plug-in file");
    if (fault.empty()) {
        fault = Untrusted(FolderOf(path), "plug-in folder");
    }
    // The checks above cover the target file and the link's folder, but not the folder the target
    // lies in, where the file could be swapped. realpath follows a chain of links to its end.
    if (fault.empty() && g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) {
        if (char* target = ::realpath(path.c_str(), nullptr)) {
            fault = Untrusted(FolderOf(target), "plug-in folder");
            std::free(target);
        }
    }
    return fault;
}

std::string InstalledPluginFolder() {
    const std::string bin = ProgramFolder();
    if (bin.empty()) {
        return {};
    }
    GCharPtr folder(g_build_filename(bin.c_str(), "..", "lib", "veskel", "plugins", nullptr));
    GCharPtr canonical(g_canonicalize_filename(folder.get(), nullptr));
    return canonical.get();
}

base::Result<std::string> FindPlugin(const std::string& argument) {
    // Both kinds of argument end here; on success the path comes back unchanged.
    const auto trusted = [&](const std::string& path) -> base::Result<std::string> {
        if (const std::string fault = UntrustedPlugin(path); !fault.empty()) {
            return base::Fail("not loading " + path + ": " + fault);
        }
        return path;
    };
    if (argument.find('/') != std::string::npos || argument.ends_with(".so") || argument.empty()) {
        // A path that names nothing is left to the loader's own message.
        if (argument.empty() || !g_file_test(argument.c_str(), G_FILE_TEST_EXISTS)) {
            return argument;
        }
        return trusted(argument);
    }
    const std::vector<std::string> folders = SearchFolders();
    for (const std::string& folder : folders) {
        // Both spellings are tried in one folder before the next: for "clock" that is
        // /a/libclock.so, /a/clock.so, then /b/libclock.so.
        for (const std::string& file : {"lib" + argument + ".so", argument + ".so"}) {
            GCharPtr path(g_build_filename(folder.c_str(), file.c_str(), nullptr));
            if (g_file_test(path.get(), G_FILE_TEST_IS_REGULAR)) {
                // The first file found settles the search. If it is refused, the failure is
                // returned and later folders are not tried, so the user learns of the bad file
                // instead of getting a different one.
                return trusted(path.get());
            }
        }
    }
    std::string error = "no plug-in \"" + argument + "\": neither lib" + argument + ".so nor " +
                        argument + ".so is in";
    if (folders.empty()) {
        error += " any plug-in folder";
    }
    for (std::size_t i = 0; i < folders.size(); ++i) {
        // The first folder follows a space and the others a comma, as in "is in /a, /b".
        error += (i ? ", " : " ") + folders[i];
    }
    return base::Fail(std::move(error));
}

} // namespace nimbora::shell
