#pragma once
// The desktop backend on X11 (or XWayland): every skinned window is a real top-level GTK 3
// window showing the composed image, and the desktop's pointer drives InputRouter.
//
// Of the Backend seam it implements every call:
// - windows (GtkWindows.cpp): shown, placed, sized, made alpha or shaped, with the flags'
//   hints and z-order, tooltips from the hints;
// - input (GtkInput.cpp): presses, double-clicks, motions, releases, crossings, a drag;
// - menus, message boxes, addresses, the screen (GtkModal.cpp, on shell/backends/toolkit).
// It lacks: a normal z-order the user cannot change (z-order 1 is an ordinary utility
// window), and multi-monitor HiDPI (one scale, the primary monitor's).
//
// - Alpha: with a compositor the window has an RGBA visual and per-pixel alpha; without one
//   it is shaped from the image's alpha (pixels more than half opaque stay), so its edges are
//   clean, never a black box. A compositor that starts or stops is followed: the visual is
//   fixed when a window is realized, so every window is made again.
// - Opacity from Transparent (DesktopPlacement.h); it needs a compositor to show.
// - Undecorated, not in the taskbar or pager, on every workspace, never taking focus.
// - Z-order 0: a desktop-type window kept below (it survives "show desktop" where the window
//   manager keeps desktop windows); 1: a utility window; 2: a utility window kept above.
// - Drags are tracked here (motion + move, never the window manager's move), so the release
//   always comes and the move ends with one WM_EXITSIZEMOVE. Double-clicks are recognised
//   with the desktop's double-click time and distance.
// - Hide-on-mouse-over: a veiled window is unmapped; while any is, the pointer is polled to
//   find when it leaves the window's rectangle.
// - Ghost windows get an empty input shape once mapped, so clicks reach what is below.
// - HiDPI: positions and the plug-in's pixels are GTK's logical pixels. The window library
//   draws texts and composes at the screen's scale (DeviceScale), so text is sharp; a picture
//   drawn for the scale beside the plain one (NAME@2x.png) takes its place, and others are
//   enlarged with nearest-pixel scaling, crisp rather than blurred.
// - A saved position off every monitor is brought onto the nearest one when shown.
// - If the X server goes away the process ends with a message and status 1.
//
// Threads: the user-interface thread only (the GLib default context, which GTK shares).

#include "base/result/Result.h"
#include "shell/backends/toolkit/DoubleClick.h"
#include "shell/backends/toolkit/WindowTable.h"
#include "shell/veskelex/Backend.h"
#include "shell/veskelex/BackendHost.h"
#include "shell/veskelex/CairoPtr.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef union _GdkEvent GdkEvent;

namespace nimbora::shell {

class GtkBackend final : public Backend {
public:
    // Opens the display GTK would use (DISPLAY); a failure when there is none.
    // The backend drives `links.input` and asks `links.host` for modal loops and moves.
    static base::Result<std::unique_ptr<GtkBackend>> Open(BackendLinks links);
    ~GtkBackend() override;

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
    int DeviceScale() const override;
    // The window manager's work area (_NET_WORKAREA, what the panels' struts leave).
    std::optional<DesktopArea> FreeArea() override;

    // Whether windows are made with per-pixel alpha now.
    bool Composited() const { return composited_; }
    // The X window of a shown window once it is mapped and set up; 0 before, or unknown.
    unsigned long Xid(HWND window) const;
    // The title every window gets: "veskel window N" with its number.
    static std::string Title(int number);
    // The tooltip text (UTF-8, lines broken with newlines) at a point of the window; empty
    // when no layer with a hint lies there.
    std::string TooltipAt(HWND window, POINT point) const;

    struct Shown; // one window; public for the signal handlers

private:
    explicit GtkBackend(BackendLinks links);
    void Make(Shown& shown);
    void Apply(Shown& shown);
    void ApplyShape(Shown& shown);
    void RemakeAll();
    void WatchVeils();
    // The last button press on one of the windows, for a menu that it opens; returns its mark.
    InputToken KeepTrigger(GdkEvent* event);
    void DropTrigger();

    InputRouter& input_;
    BackendHost& host_;
    WindowTable<Shown> windows_;
    DoubleClick clicks_;
    bool composited_ = false;
    unsigned long compositedHandler_ = 0;
    unsigned int veilPoll_ = 0;
    bool placing_ = false;
    GdkEvent* trigger_ = nullptr;
    InputToken triggerToken_ = 0; // the mark of trigger_
    InputToken lastToken_ = 0;

    friend struct GtkBackendSignals;
};

} // namespace nimbora::shell
