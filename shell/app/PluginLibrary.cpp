/*
 * Wraps one dlopen handle: the file is checked, loaded, asked for its exports and unloaded at the
 * end. Exports can be asked for between a successful Open and Close; outside that span each lookup
 * gives null.
 */
#include "shell/app/PluginLibrary.h"

#include "shell/app/PluginFileCheck.h"

#include <dlfcn.h>
#include <vector>

namespace nimbora::shell {

PluginLibrary::~PluginLibrary() {
    Close();
}

base::Result<void> PluginLibrary::Open(const std::string& path) {
    // The previous library goes first, so a failed Open leaves nothing loaded.
    Close();
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    if (const std::string fault = CheckPluginFile(file); !fault.empty()) {
        return base::Fail(fault);
    }
    // Discards any older error, so the text read below belongs to this dlopen.
    dlerror();
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        return base::Fail(why ? why : "unknown error");
    }
    return {};
}

void* PluginLibrary::Symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

// With no library loaded, all three names are reported.
std::vector<std::string> PluginLibrary::MissingExports() const {
    std::vector<std::string> missing;
    for (const char* name : {"GetPluginInfo", "InitGlobalModule", "DoneModule"}) {
        if (!Symbol(name)) {
            missing.emplace_back(name);
        }
    }
    return missing;
}

void PluginLibrary::Close() {
    // After Keep() the handle is dropped without dlclose: the code stays mapped, but this object
    // can no longer look up symbols in it.
    if (handle_ && !keep_) {
        dlclose(handle_);
    }
    handle_ = nullptr;
}

// Null when the export is missing, as with the two getters below, so check before calling.
TGetPluginInfo PluginLibrary::GetPluginInfo() const {
    return reinterpret_cast<TGetPluginInfo>(Symbol("GetPluginInfo"));
}

TInitGlobalModule PluginLibrary::InitGlobalModule() const {
    return reinterpret_cast<TInitGlobalModule>(Symbol("InitGlobalModule"));
}

TDoneModule PluginLibrary::DoneModule() const {
    return reinterpret_cast<TDoneModule>(Symbol("DoneModule"));
}

std::string ModuleNameOf(const std::string& path) {
    std::string name =
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    // The length test keeps a file named just ".so" from ending up with an empty name;
    // "/a/clock.so" gives "clock".
    if (name.size() > 3 && name.ends_with(".so")) {
        name.resize(name.size() - 3);
    }
    return name;
}

} // namespace nimbora::shell
