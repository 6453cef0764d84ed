#pragma once
// The seam between the window system and a display. The window system keeps every window's
// state and composes its image; a backend shows windows (or keeps their images), runs modal
// menus and message boxes, and opens addresses. Input reaches the window system from the
// backend's own driver (the desktop's events, or a script) through InputRouter.
//
// The backends live side by side in shell/backends/, above this library; each one's header
// lists what it does with the calls below and what it lacks:
// - offscreen/ (OffscreenBackend): windows kept in memory, menus and boxes answered by a
//   driver, addresses recorded.
// - xcb/ (XcbBackend): real top-level windows on X11 (or XWayland) drawn with xcb and cairo;
//   menus, tooltips and boxes from GTK, loaded only for the first of them.
// - gtk/ (GtkBackend): the same with GTK 3 windows, the fallback; real menus and dialogs.
// - layershell/ (LayerShellBackend): layer-shell surfaces on a Wayland compositor that offers
//   them, placed by output and margins; real menus and dialogs.
// The program chooses one and gives it to WindowSystem::Start; a call into the library
// before that gets a stand-in that shows nothing (WindowSystem.h).
//
// Threads: every call comes on the window system's user-interface thread.

#include "host/SystemServices.h"
#include "shell/veskelex/NewWindowPlace.h"

#include <cairo.h>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nimbora::shell {

// What a backend may know of a window.
struct WindowView {
    HWND Handle = nullptr;
    int Number = 0; // creation order among skinned windows, from 1
    RECT Rect{};    // on the screen
    bool Visible = false;
    std::uint32_t Flags = 0; // VWF_* creation flags
    int ZOrder = 0;          // 0 desktop level, 1 normal, 2 always on top
    int Transparent = 0;     // as the plug-in passed it
    // A hide-on-mouse-over window while the cursor is over it: shown as nothing, and input
    // passes through it to what is below.
    bool Veiled = false;
};

// A layer's tooltip: the layer's area in window coordinates and its text (code-page bytes,
// carriage returns between lines). Later entries lie over earlier ones.
struct HintView {
    RECT Area{};
    std::string Text;
};

struct MenuItemView {
    UINT_PTR Id = 0;
    std::string Text; // code-page bytes as the plug-in gave them
    bool Separator = false;
    bool Enabled = true;
};

// A backend's mark of one press of its desktop's pointer (InputRouter::ButtonDown): the
// messages that the press and its release post carry it, and a menu asked for while one of
// them is handled names it, so that the backend opens the menu with that press. 0: none.
using InputToken = std::uint64_t;

struct MenuView {
    HWND Owner = nullptr;
    POINT At{};
    InputToken Trigger = 0; // the press being handled when the menu was asked for
    std::vector<MenuItemView> Items;
};

class Backend {
public:
    virtual ~Backend() = default;
    Backend() = default;
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    virtual const char* Name() const = 0;

    virtual void WindowCreated(const WindowView& window) = 0;
    // Position, size or visibility changed.
    virtual void WindowChanged(const WindowView& window) = 0;
    // A new composed image (ARGB32, premultiplied alpha, the window's size). The backend may
    // keep a reference.
    virtual void WindowPainted(const WindowView& window, cairo_surface_t* image) = 0;
    virtual void WindowDestroyed(HWND window) = 0;
    // The window's tooltips changed (a hint was set, or layers moved).
    virtual void WindowHints(HWND window, const std::vector<HintView>& hints) = 0;

    // Modal: returns the id of the chosen item, or 0 when the menu was dismissed.
    virtual UINT_PTR TrackMenu(const MenuView& menu) = 0;
    // Modal: returns the button chosen (IDOK, ...). Texts are code-page bytes.
    virtual int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                           UINT type) = 0;
    // Opens a checked http or https address with the desktop's default handler.
    virtual bool OpenUrl(const std::string& url) = 0;

    virtual int PixelsPerInch() const = 0;
    // Device pixels per unit of the screen (2 on a HiDPI screen): canvases and composed images
    // are made with as many, so that text is drawn at the screen's own resolution.
    virtual int DeviceScale() const { return 1; }
    // The desktop's monitors and the part its panels leave free, for windows that have no
    // place yet (NewWindowPlace.h); nothing when the backend has no desktop to ask. It may
    // ask the display and wait for its answer, bounded to about a second.
    virtual std::optional<DesktopArea> FreeArea() { return std::nullopt; }
};

} // namespace nimbora::shell
