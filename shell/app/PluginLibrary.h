#pragma once
// A plug-in file loaded into the process, and its exports by name.

#include "host/VeskelSDK.h"

#include <string>
#include <vector>

namespace nimbora {

class PluginLibrary {
public:
    PluginLibrary() = default;
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;
    ~PluginLibrary(); // unloads, unless keep() was called

    // Loads the file; a path without "/" names a file in the current folder, never one from
    // the library search path. On failure `error` says why.
    bool open(const std::string& path, std::string& error);
    void* symbol(const char* name) const;
    // The names among GetPluginInfo, InitGlobalModule and DoneModule that the file lacks.
    std::vector<std::string> missingExports() const;
    // Leaves the code loaded at the end, for threads of the plug-in that still run.
    void keep() { keep_ = true; }
    void close();

    TGetPluginInfo getPluginInfo() const;
    TInitGlobalModule initGlobalModule() const;
    TDoneModule doneModule() const;

private:
    void* handle_ = nullptr;
    bool keep_ = false;
};

// The file's name without folder and without a final ".so": the plug-in's module name.
std::string ModuleNameOf(const std::string& path);

} // namespace nimbora
