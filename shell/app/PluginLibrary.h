#pragma once
// A plug-in file loaded into the process, and its exports by name.

#include "base/result/Result.h"
#include "host/VeskelSDK.h"

#include <string>
#include <vector>

namespace nimbora::shell {

class PluginLibrary {
public:
    PluginLibrary() = default;
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;
    ~PluginLibrary(); // unloads, unless Keep() was called

    // Loads the file; a path without "/" names a file in the current folder, never one from
    // the library search path. A failure says why it does not load.
    base::Result<void> Open(const std::string& path);
    void* Symbol(const char* name) const;
    // The names among GetPluginInfo, InitGlobalModule and DoneModule that the file lacks.
    std::vector<std::string> MissingExports() const;
    // Leaves the code loaded at the end, for threads of the plug-in that still run.
    void Keep() { keep_ = true; }
    void Close();

    TGetPluginInfo GetPluginInfo() const;
    TInitGlobalModule InitGlobalModule() const;
    TDoneModule DoneModule() const;

private:
    void* handle_ = nullptr;
    bool keep_ = false;
};

// The file's name without folder and without a final ".so": the plug-in's module name.
std::string ModuleNameOf(const std::string& path);

} // namespace nimbora::shell
