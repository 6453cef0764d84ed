#pragma once
// Which file a plug-in argument of the veskel program names.
//
// A path (it holds a "/" or ends in ".so") names that file; a bare "libx.so" is the file in
// the current folder, never one from the library search path. A bare NAME ("nimbora-en") is
// an installed plug-in: libNAME.so or NAME.so in the folders of $VESKEL_PLUGIN_PATH
// (colon-separated, absolute folders only), then in the program's own plug-in folder,
// PREFIX/lib/veskel/plugins for the program PREFIX/bin/veskel; never in the current folder.
//
// Whatever names it, a plug-in runs with the user's rights and its defaults file seeds the
// user's store, so only a file that nobody else could have put there is taken: the file,
// the folder that holds it and, for a link, the folder of the file it leads to must belong
// to the user or to root and be writable by nobody else (not by all, and not by their group
// unless that is the user's own primary group). Any thread.

#include "base/result/Result.h"

#include <optional>
#include <string>

namespace nimbora::shell {

// The folder of installed plug-ins beside the running program.
std::string InstalledPluginFolder();

// The path to load, or a failure saying where the name was looked for or why the file found
// is not taken.
base::Result<std::string> FindPlugin(const std::string& argument);

// Empty when the file may be loaded as said above, else what is wrong ("the folder /x can
// be written by anyone").
std::string UntrustedPlugin(const std::string& path);

} // namespace nimbora::shell
