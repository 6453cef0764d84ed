/*
 * Keeps one process-wide table from store handles to key file paths, with a mutex that each lookup
 * and change takes. StarterOpenStore and StarterCloseStore add and drop entries, and the two
 * lookups differ in what they hand out: a copy of the path or a pointer into the table. The key
 * file itself is not touched here.
 */
#include "shell/starter/StoreRegistry.h"

#include <map>
#include <mutex>

namespace nimbora::shell {
namespace {

struct Registry {
    std::mutex Lock;
    std::map<TConfigStore, std::string> Paths;
    TConfigStore Next = 1;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

} // namespace

std::string RegisteredStorePath(TConfigStore store) {
    Registry& registry = TheRegistry();
    const std::lock_guard guard(registry.Lock);
    const auto found = registry.Paths.find(store);
    // The copy is made while the guard is still held, so a close on another thread cannot free the
    // text halfway.
    return found == registry.Paths.end() ? std::string() : found->second;
}

} // namespace nimbora::shell

using nimbora::shell::Registry;
using nimbora::shell::TheRegistry;

extern "C" VESKEL_EXPORT TConfigStore StarterOpenStore(const char* path) {
    if (path == nullptr || *path == '\0') {
        return 0;
    }
    Registry& registry = TheRegistry();
    const std::lock_guard guard(registry.Lock);
    // Handles are not reused while registered, and 0 is never one.
    while (registry.Next == 0 || registry.Paths.contains(registry.Next)) {
        // With 1 and 2 registered and Next at 1, this stops at 3.
        ++registry.Next;
    }
    const TConfigStore store = registry.Next++;
    registry.Paths.emplace(store, path);
    return store;
}

extern "C" VESKEL_EXPORT void StarterCloseStore(TConfigStore store) {
    Registry& registry = TheRegistry();
    const std::lock_guard guard(registry.Lock);
    registry.Paths.erase(store);
}

extern "C" VESKEL_EXPORT const char* StarterStorePath(TConfigStore store) {
    Registry& registry = TheRegistry();
    const std::lock_guard guard(registry.Lock);
    const auto found = registry.Paths.find(store);
    // Points into the map's own node, which stays in place while other handles are added or
    // erased.
    return found == registry.Paths.end() ? nullptr : found->second.c_str();
}
