#pragma once
// Popup menus by handle: items appended in order, tracked through the backend.
//
// Threads: the window system's MenuTable is not locked and is used on its user-interface
// thread; IsChoosable is safe from any thread.

#include "shell/veskelex/Backend.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace nimbora::shell {

class MenuTable {
public:
    HMENU Create();
    bool Append(HMENU menu, UINT flags, UINT_PTR id, const char* text);
    bool Destroy(HMENU menu);
    const std::vector<MenuItemView>* Items(HMENU menu) const;
    void Clear() { menus_.clear(); }
    std::size_t Count() const { return menus_.size(); }

private:
    std::map<HMENU, std::vector<MenuItemView>> menus_;
    std::uintptr_t nextHandle_ = 0x20010;
};

// Longest item text kept; a longer one is cut.
constexpr std::size_t kMaxMenuText = 4096;

// Whether `id` names an item that can be chosen: an enabled text item.
bool IsChoosable(const std::vector<MenuItemView>& items, UINT_PTR id);

} // namespace nimbora::shell
