/*
 * Keeps the item lists of popup menus in a map by handle and answers which of their items can be
 * chosen.
 */
#include "shell/veskelex/PopupMenu.h"

#include <algorithm>
#include <cstring>

namespace nimbora::shell {
namespace {
constexpr UINT kGrayed = 0x0001;
constexpr UINT kDisabled = 0x0002;
} // namespace

HMENU MenuTable::Create() {
    // Handles climb by 4 (0x20010, then 0x20014) and are not reused, so a destroyed menu's handle
    // does not come to name a newer one.
    const HMENU handle = reinterpret_cast<HMENU>(nextHandle_);
    nextHandle_ += 4;
    menus_[handle];
    return handle;
}

bool MenuTable::Append(HMENU menu, UINT flags, UINT_PTR id, const char* text) {
    const auto it = menus_.find(menu);
    if (it == menus_.end()) {
        return false;
    }
    MenuItemView item;
    item.Separator = (flags & MF_SEPARATOR) != 0;
    if (!item.Separator) {
        item.Id = id;
        item.Text.assign(text ? text : "", text ? strnlen(text, kMaxMenuText) : 0);
        item.Enabled = (flags & (kGrayed | kDisabled)) == 0;
    }
    it->second.push_back(std::move(item));
    return true;
}

bool MenuTable::Destroy(HMENU menu) {
    return menus_.erase(menu) > 0;
}

// The pointer holds until the menu is destroyed or the table cleared; an Append may move the items
// behind it.
const std::vector<MenuItemView>* MenuTable::Items(HMENU menu) const {
    const auto it = menus_.find(menu);
    return it == menus_.end() ? nullptr : &it->second;
}

bool IsChoosable(const std::vector<MenuItemView>& items, UINT_PTR id) {
    // Id 0 is refused even when an enabled item carries it.
    return id != 0 && std::any_of(items.begin(), items.end(), [&](const MenuItemView& item) {
               return !item.Separator && item.Enabled && item.Id == id;
           });
}

} // namespace nimbora::shell
