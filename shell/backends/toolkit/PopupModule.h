#pragma once
// The toolkit's popups as a module of their own (popups-gtk.so), for a backend that draws its
// windows without GTK: the context menu, the plain tooltip and message boxes. The backend
// opens the module on the first popup asked for, through veskel's module opener
// (BackendModule.h), and keeps it from then on; a run in which nobody asks for one never maps
// GTK. The module starts GTK on the X display named by DISPLAY (its own connection), with
// the desktop's theme.
//
// The module exports one function, kPopupEntry, with the signature of PopupEntry; it returns
// null with opening->error set when GTK cannot start (no display, another build).
//
// Threads: every call on the window system's user-interface thread (GLib's default context,
// which GTK then shares).

#include "host/SystemServices.h"
#include "shell/veskelex/Backend.h"
#include "shell/veskelex/BackendHost.h"

#include <string>

namespace nimbora::shell {

// Raised whenever Popups or PopupOpening change their layout.
constexpr int kPopupModuleVersion = 1;
inline constexpr char kPopupModule[] = "popups-gtk.so";
inline constexpr char kPopupEntry[] = "VeskelOpenPopups";

class Popups {
public:
    virtual ~Popups() = default;
    // Modal: the menu with its top-left corner at `view.at` (screen, logical pixels), holding
    // the pointer and the keyboard until it closes; the id chosen, or 0. The menu's loop is
    // known to `host` while it runs.
    virtual UINT_PTR TrackMenu(const MenuView& view, BackendHost& host) = 0;
    // Modal: the button chosen (IDOK, ...); texts are code-page bytes.
    virtual int MessageBox(const std::string& text, const std::string& caption, UINT type) = 0;
    // The plain tooltip with `text` (code-page bytes, carriage returns between lines) below
    // and right of the screen point `at`, until HideTooltip; a new text replaces the shown one.
    virtual void ShowTooltip(const std::string& text, POINT at) = 0;
    virtual void HideTooltip() = 0;
};

struct PopupOpening {
    int Version = kPopupModuleVersion;
    std::string Error;
};

using PopupEntry = Popups* (*)(PopupOpening* opening);

} // namespace nimbora::shell
