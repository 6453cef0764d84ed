#pragma once
// The desktop backend on X11 (or XWayland) without a toolkit for its windows: each skinned
// window is an X window of our own on an xcb connection, painted with cairo from the composed
// image, and the X server's pointer events drive InputRouter. GTK is loaded, in this process,
// only for what needs its look: the context menu, the plain tooltip and message boxes come
// from the popups module (shell/backends/toolkit/PopupModule.h), opened on the first of them
// and kept afterwards. A run in which nobody right-clicks or rests the pointer on a hint never
// maps GTK.
//
// Of the Backend seam it implements every call:
// - windows (XcbWindows.cpp): made, placed, sized, painted, made alpha or shaped, with the
//   flags' hints and z-order;
// - input (XcbInput.cpp): presses, double-clicks, motions, releases, crossings, a drag, the
//   tooltip's timing;
// - the display (XcbDisplay.cpp): the connection, its events on the GLib loop, the
//   compositor, the screen's resolution and scale, the work area;
// - menus, message boxes, addresses (XcbModal.cpp).
//
// What it does, as the GTK backend does:
// - Alpha: with a compositor (an owner of _NET_WM_CM_Sn) the window has a 32-bit ARGB visual
//   and per-pixel alpha; without one it has the screen's own visual and is shaped from the
//   image's alpha (pixels more than half opaque stay), never a black box. A compositor that
//   starts or stops is followed (XFixes tells when the selection changes hands): every window
//   is made again with the other visual.
// - Opacity from Transparent through _NET_WM_WINDOW_OPACITY; it needs a compositor to show.
// - Undecorated (Motif hints), not in the taskbar or pager, on every workspace, never taking
//   focus (WM_HINTS input false, _NET_WM_USER_TIME 0).
// - Z-order 0: a desktop-type window kept below, raised above other desktop windows once
//   mapped (it survives "show desktop"); 1: a utility window; 2: a utility window kept above.
// - Drags are followed from the pointer's own motions (never the window manager's move), so
//   the release always comes. Double-clicks use 400 ms and 5 pixels (the desktop default).
// - Hide-on-mouse-over: a veiled window is unmapped; while any is, the pointer is looked at
//   every 100 ms to find when it leaves.
// - Ghost windows get an empty input shape once mapped, so clicks reach what is below.
// - HiDPI: the scale is GDK_SCALE when set, else Xft.dpi / 96 rounded down (at least 1);
//   positions and the plug-in's pixels are logical, X windows are as many times larger, and
//   the window library composes at that scale.
// - A saved position off the screen is brought back onto it when shown, and again when the
//   screen changes size.
// - If the X server closes the connection the process ends with a message and status 1.
//
// It lacks: monitors of their own (the whole screen counts as one monitor for bringing a
// window back), the desktop's own double-click settings (XSETTINGS), and a normal z-order the
// user cannot change (z-order 1 is an ordinary utility window).
//
// Threads: the user-interface thread only (GLib's default context).

#include "base/result/Result.h"
#include "shell/backends/toolkit/DoubleClick.h"
#include "shell/backends/toolkit/PopupModule.h"
#include "shell/backends/toolkit/WindowTable.h"
#include "shell/veskelex/Backend.h"
#include "shell/veskelex/BackendHost.h"
#include "shell/veskelex/BackendModule.h"
#include "shell/veskelex/CairoPtr.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// xcb's and GLib's own names, as they declare them.
// NOLINTNEXTLINE(readability-identifier-naming)
typedef struct xcb_connection_t xcb_connection_t;
typedef struct _GSource GSource;

namespace nimbora::shell {

class XcbBackend final : public Backend {
public:
    // Opens the X display named by DISPLAY; a failure when there is none. Modules
    // are opened through `openModule` (the popups, on their first use); `childEnvironment`
    // names variables that veskel set for the toolkit's start and that the programs this
    // backend starts (an address's handler) must not get.
    static base::Result<std::unique_ptr<XcbBackend>>
    Open(BackendLinks links, ModuleOpener openModule, std::vector<std::string> childEnvironment);
    ~XcbBackend() override;

    const char* Name() const override { return "desktop"; }
    void WindowCreated(const WindowView& window) override;
    void WindowChanged(const WindowView& window) override;
    void WindowPainted(const WindowView& window, cairo_surface_t* image) override;
    void WindowDestroyed(HWND window) override;
    void WindowHints(HWND window, const std::vector<HintView>& hints) override;
    UINT_PTR TrackMenu(const MenuView& menu) override;
    int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                   UINT type) override;
    bool OpenUrl(const std::string& url) override;
    int PixelsPerInch() const override;
    int DeviceScale() const override { return scale_; }
    // The screen as the one monitor and _NET_WORKAREA as its free part, for new windows.
    std::optional<DesktopArea> FreeArea() override;

    // Whether windows are made with per-pixel alpha now.
    bool Composited() const { return composited_; }
    // The X window of a shown window once it is mapped; 0 before, or unknown.
    unsigned long Xid(HWND window) const;
    // The desktop's work area (_NET_WORKAREA of the current desktop, logical pixels): the
    // screen less the panels; empty when the window manager does not say.
    std::optional<RECT> WorkArea() const;
    // The tooltip text (UTF-8, lines broken with newlines) at a point of the window; empty
    // when no layer with a hint lies there.
    std::string TooltipAt(HWND window, POINT point) const;
    // Whether the popups module (and with it GTK) has been loaded.
    bool PopupsLoaded() const { return popups_ != nullptr; }

    struct Shown; // one window
    struct Atoms; // the atoms it uses, interned once

private:
    XcbBackend(BackendLinks links, xcb_connection_t* connection, int screen);

    // Display (XcbDisplay.cpp).
    void Intern();
    void FindVisuals();
    bool CompositorRuns() const;
    void WatchCompositor();
    void ReadScale();
    void Flush();
    void Dispatch();
    void Handle(void* event); // xcb_generic_event_t
    static int SourceDispatch(GSource* source, int (*)(void*), void*);
    Popups* LoadPopups();

    // Windows (XcbWindows.cpp).
    void Make(Shown& shown);
    void Unmake(Shown& shown);
    void SetHints(Shown& shown);
    void Apply(Shown& shown);
    void ApplyShape(Shown& shown);
    void Paint(Shown& shown);
    void RemakeAll();
    void Mapped(Shown& shown);
    RECT DeviceRect(const RECT& rect) const;
    std::vector<RECT> Monitors() const;

    // Input (XcbInput.cpp).
    void Input(void* event, std::uint8_t type);
    Shown* ByXid(std::uint32_t xid) const;
    POINT Logical(int x, int y) const;
    void WatchVeils();
    void PollVeils();
    static int OnVeilPoll(void* backend);
    static int OnTooltipTimer(void* backend);
    void TooltipMotion(Shown& shown, POINT screen, POINT local);
    void HideTooltip();
    void ShowTooltipNow();

    InputRouter& input_;
    BackendHost& host_;
    ModuleOpener openModule_ = nullptr;
    std::vector<std::string> childEnvironment_;
    xcb_connection_t* connection_ = nullptr;
    int screenNumber_ = 0;
    std::uint32_t root_ = 0;
    std::uint32_t rootVisual_ = 0;
    std::uint8_t rootDepth_ = 24;
    std::uint32_t argbVisual_ = 0; // 0: the display offers none
    std::uint32_t argbColormap_ = 0;
    int screenWidth_ = 0; // device pixels
    int screenHeight_ = 0;
    std::unique_ptr<Atoms> atoms_;
    std::uint8_t xfixesEvent_ = 0; // first event code of XFixes; 0 without it
    bool composited_ = false;
    int scale_ = 1;
    int dpi_ = 96;
    GSource* source_ = nullptr;
    // Cairo's state for the connection (kept per connection by cairo): finished before the
    // connection closes, so that a later connection at the same address starts afresh.
    cairo_device_t* device_ = nullptr;

    WindowTable<Shown> windows_;
    DoubleClick clicks_;
    bool placing_ = false;
    unsigned int veilPoll_ = 0;
    InputToken lastPress_ = 0;

    // The tooltip: the window and hint the pointer rests on, and the timer that shows it.
    HWND tipWindow_ = nullptr;
    RECT tipArea_{}; // the hint's area in the window's coordinates
    std::string tipText_;
    POINT tipAt_{};    // screen, logical
    POINT tipLocal_{}; // the window's coordinates
    unsigned int tipTimer_ = 0;
    bool tipShown_ = false;

    std::unique_ptr<Popups> popups_;
    bool popupsFailed_ = false;

    friend struct XcbSignals;
};

} // namespace nimbora::shell
