#pragma once
// The desktop backend on Wayland: every skinned window is a layer-shell surface (GTK 3 with
// gtk-layer-shell) showing the composed image, placed exactly by its top-left anchor and
// margins, and the seat's pointer drives InputRouter (LayerPointer.h).
//
// Of the Backend seam it implements every call:
// - windows (LayerWindows.cpp): z-order 0 and 1 on the bottom layer (over the wallpaper,
//   under application windows; the layer shell has no normal stacking among applications),
//   z-order 2 on the top layer; per-pixel alpha, opacity from Transparent painted into the
//   image; never the keyboard; ghost windows with an empty input region; tooltips from the
//   hints as GTK's popups beside the window.
// - outputs: positions are in the layout of all outputs, as the store keeps them; a window
//   goes on the output holding its top-left corner (PlaceOnOutput), with margins from that
//   output's corner; one off every output is brought onto the nearest first. An output that
//   goes away takes its windows to the others. During a drag a window stays on its output
//   (moving a surface to another output maps it anew, which would end the drag) and changes
//   to the output under its corner at the release.
// - input (LayerPointer.cpp): presses, double-clicks, motions, releases, enter and leave; a
//   drag moves the window by its margins, with each event read against the place the
//   compositor had applied when it sent it, so it never overshoots.
// - menus, message boxes, addresses, the screen (LayerModal.cpp, on shell/backends/toolkit):
//   menus as popups of the window they belong to.
// It lacks: hide-on-mouse-over passing input through (Wayland tells no pointer position off
// our surfaces, so a veiled window keeps its input region to learn when the pointer leaves:
// it shows nothing but takes the clicks); a window across two outputs shows only on its own;
// one scale for all outputs (the first output's).
// If the compositor goes away, GDK ends the process with a message and status 1.
//
// Threads: the user-interface thread only (the GLib default context, which GTK shares).

#include "base/result/Result.h"
#include "shell/backends/layershell/LayerPointer.h"
#include "shell/backends/toolkit/WindowTable.h"
#include "shell/veskelex/Backend.h"
#include "shell/veskelex/BackendHost.h"
#include "shell/veskelex/CairoPtr.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef union _GdkEvent GdkEvent;

namespace nimbora::shell {

class LayerShellBackend final : public Backend {
public:
    // Opens the Wayland display GTK would use (WAYLAND_DISPLAY) when it offers the layer
    // shell; a failure otherwise. GTK is started only when the display offers it, so that
    // X11 can still be chosen after a refusal.
    // The backend drives `links.input` and asks `links.host` for modal loops and moves.
    static base::Result<std::unique_ptr<LayerShellBackend>> Open(BackendLinks links);
    ~LayerShellBackend() override;

    const char* Name() const override { return "layer shell"; }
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
    // What the first output's panels leave free (LayerFreeArea.cpp).
    std::optional<DesktopArea> FreeArea() override;

    // Where a shown window is as the compositor was asked: its output (index among GDK's
    // monitors), margins and layer (0 background ... 3 overlay); empty for a window not
    // mapped.
    struct Placement {
        int Output = -1;
        POINT Margins{};
        int Layer = 0;
    };
    std::optional<Placement> PlacementOf(HWND window) const;
    // The surface's namespace, which tells the compositor what our surfaces are.
    static constexpr const char* kNamespace = "veskel";

    struct Shown; // one window; public for the signal handlers

private:
    explicit LayerShellBackend(BackendLinks links);
    void Make(Shown& shown);
    void Apply(Shown& shown);
    void ApplyAll();
    // The last press GTK saw on one of the windows, for a menu that it opens.
    void KeepTrigger(GdkEvent* event);

    InputRouter& input_;
    BackendHost& host_;
    WindowTable<Shown> windows_;
    std::unique_ptr<LayerPointer> pointer_;
    bool placing_ = false;
    GdkEvent* trigger_ = nullptr;
    unsigned long monitorsAdded_ = 0;
    unsigned long monitorsRemoved_ = 0;

    friend struct LayerSignals;
};

} // namespace nimbora::shell
