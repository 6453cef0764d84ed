#include "shell/app/PluginLibrary.h"

#include "shell/app/PluginFileCheck.h"

#include <dlfcn.h>
#include <vector>

namespace nimbora {

PluginLibrary::~PluginLibrary() {
    close();
}

bool PluginLibrary::open(const std::string& path, std::string& error) {
    close();
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    if (const std::string fault = CheckPluginFile(file); !fault.empty()) {
        error = fault;
        return false;
    }
    dlerror();
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error = why ? why : "unknown error";
        return false;
    }
    return true;
}

void* PluginLibrary::symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

std::vector<std::string> PluginLibrary::missingExports() const {
    std::vector<std::string> missing;
    for (const char* name : {"GetPluginInfo", "InitGlobalModule", "DoneModule"}) {
        if (!symbol(name)) {
            missing.emplace_back(name);
        }
    }
    return missing;
}

void PluginLibrary::close() {
    if (handle_ && !keep_) {
        dlclose(handle_);
    }
    handle_ = nullptr;
}

TGetPluginInfo PluginLibrary::getPluginInfo() const {
    return reinterpret_cast<TGetPluginInfo>(symbol("GetPluginInfo"));
}

TInitGlobalModule PluginLibrary::initGlobalModule() const {
    return reinterpret_cast<TInitGlobalModule>(symbol("InitGlobalModule"));
}

TDoneModule PluginLibrary::doneModule() const {
    return reinterpret_cast<TDoneModule>(symbol("DoneModule"));
}

std::string ModuleNameOf(const std::string& path) {
    std::string name =
        path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    if (name.size() > 3 && name.ends_with(".so")) {
        name.resize(name.size() - 3);
    }
    return name;
}

} // namespace nimbora
