#pragma once
// Which file a plug-in argument of the veskel program names.
//
// A path (it holds a "/" or ends in ".so") names that file; a bare "libx.so" is the file in
// the current folder, never one from the library search path. A bare NAME ("nimbora-en") is
// an installed plug-in: libNAME.so or NAME.so in the folders of $VESKEL_PLUGIN_PATH
// (colon-separated, absolute folders only), then in the program's own plug-in folder,
// PREFIX/lib/veskel/plugins for the program PREFIX/bin/veskel; a file NAME in the current
// folder comes last. Any thread.

#include <optional>
#include <string>

namespace nimbora {

// The folder of installed plug-ins beside the running program.
std::string InstalledPluginFolder();

// The path to load, or nothing with `error` saying where the name was looked for.
std::optional<std::string> FindPlugin(const std::string& argument, std::string& error);

} // namespace nimbora
