#pragma once
// A modal popup menu with GTK: the plug-in's items, shown and tracked until it closes.
//
// Threads: the user-interface thread (GTK's); runs a nested main loop while the menu is open.

#include "shell/veskelex/Backend.h"
#include "shell/veskelex/BackendHost.h"

typedef struct _GdkWindow GdkWindow;
typedef union _GdkEvent GdkEvent;

namespace nimbora::shell {

// Where a menu opens: at the pointer of the press that led to it when there is one (GTK
// grabs the pointer with it), else with its top-left corner at `at` in `anchor`'s
// coordinates.
struct MenuPlace {
    GdkEvent* Trigger = nullptr;
    GdkWindow* Anchor = nullptr;
    POINT At{};
};

// Returns the id of the chosen item, or 0 when the menu was dismissed or could not be shown
// (said on standard error). The menu's loop is known to `host` while it runs, so that a stop
// of the run can end it.
UINT_PTR RunGtkMenu(const MenuView& view, const MenuPlace& place, BackendHost& host);

} // namespace nimbora::shell
