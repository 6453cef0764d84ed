#pragma once
// veskel's modules (shell/veskelex/BackendModule.h, shell/dialog/DialogModule.h): where they
// lie and how one is opened.
//
// The folder is found from the running program alone (/proc/self/exe), never from the
// current folder or the environment: PROGRAM_FOLDER/../lib/veskel/modules. That is
// PREFIX/lib/veskel/modules for an installed PREFIX/bin/veskel, and shell/lib/veskel/modules
// of the build tree for the program built in shell/app.
//
// A module is opened by its absolute path, and only when nobody but its owner could have put
// it there: the module and its folder are owned by root or by the user running veskel, and
// neither is writable by others (nor by a group other than root's or the user's own). Opened
// modules stay loaded for the rest of the process.
//
// Threads: any, one at a time (in practice the user-interface thread).

#include "base/result/Result.h"

#include <string>

namespace nimbora::shell {

// The canonical module folder; empty when the program's own path cannot be read.
std::string ModuleFolder();

// The absolute path of the module file `file`, whether or not it exists.
std::string ModulePath(const std::string& file);

// Whether the module file is there (checked or not).
bool ModuleInstalled(const std::string& file);

// Opens the module `file` of ModuleFolder() and returns its entry point `entry` (never null);
// a failure when the module is missing, unsafe, does not load or lacks the entry.
base::Result<void*> OpenModuleEntry(const std::string& file, const char* entry);

} // namespace nimbora::shell
