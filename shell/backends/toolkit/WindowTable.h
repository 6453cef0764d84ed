#pragma once
// The desktop backends' bookkeeping of their shown windows: one record per window handle,
// made when the window is created and dropped when it is destroyed. A record keeps its
// address for its whole life, so toolkit callbacks may hold a pointer to it.
//
// Threads: the user-interface thread only.

#include "host/SystemServices.h"

#include <map>
#include <memory>

namespace nimbora::shell {

template <typename Shown>
class WindowTable {
public:
    // A new record for the window (replacing one of the same handle).
    Shown& Add(HWND window) {
        auto& slot = windows_[window];
        slot = std::make_unique<Shown>();
        return *slot;
    }
    // The window's record, or null when the backend does not know it.
    Shown* Find(HWND window) const {
        const auto it = windows_.find(window);
        return it == windows_.end() ? nullptr : it->second.get();
    }
    // Takes the record out; null when there was none.
    std::unique_ptr<Shown> Remove(HWND window) {
        const auto it = windows_.find(window);
        if (it == windows_.end()) {
            return nullptr;
        }
        std::unique_ptr<Shown> taken = std::move(it->second);
        windows_.erase(it);
        return taken;
    }
    // Calls `visit(Shown&)` for every record, in handle order.
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        for (const auto& [handle, shown] : windows_) {
            visit(*shown);
        }
    }
    bool Empty() const { return windows_.empty(); }

private:
    std::map<HWND, std::unique_ptr<Shown>> windows_;
};

} // namespace nimbora::shell
