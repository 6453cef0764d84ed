#include "shell/starter/StoreRegistry.h"

#include <map>
#include <mutex>

namespace nimbora::shell {
namespace {

struct Registry {
    std::mutex lock;
    std::map<TConfigStore, std::string> paths;
    TConfigStore next = 1;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

std::string RegisteredStorePath(TConfigStore store) {
    Registry& registry = TheRegistry();
    const std::lock_guard guard(registry.lock);
    const auto found = registry.paths.find(store);
    return found == registry.paths.end() ? std::string() : found->second;
}

} // namespace nimbora::shell

using nimbora::shell::Registry;
using nimbora::shell::TheRegistry;

extern "C" VESKEL_EXPORT TConfigStore StarterOpenStore(const char* path) {
    if (path == nullptr || *path == '\0') {
        return 0;
    }
    Registry& registry = TheRegistry();
    const std::lock_guard guard(registry.lock);
    // Handles are not reused while registered, and 0 is never one.
    while (registry.next == 0 || registry.paths.contains(registry.next)) {
        ++registry.next;
    }
    const TConfigStore store = registry.next++;
    registry.paths.emplace(store, path);
    return store;
}

extern "C" VESKEL_EXPORT void StarterCloseStore(TConfigStore store) {
    Registry& registry = TheRegistry();
    const std::lock_guard guard(registry.lock);
    registry.paths.erase(store);
}

extern "C" VESKEL_EXPORT const char* StarterStorePath(TConfigStore store) {
    Registry& registry = TheRegistry();
    const std::lock_guard guard(registry.lock);
    const auto found = registry.paths.find(store);
    return found == registry.paths.end() ? nullptr : found->second.c_str();
}
