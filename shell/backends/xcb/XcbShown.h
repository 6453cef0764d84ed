#pragma once
// Inside the xcb backend: one shown window and the atoms, shared by the backend's files.
//
// Threads: the user-interface thread only.

#include "shell/backends/xcb/XcbBackend.h"

#include <cairo.h>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace nimbora::shell {

struct XcbBackend::Shown {
    HWND Handle = nullptr;
    WindowView View;
    std::vector<HintView> Hints;
    SurfacePtr Image;
    xcb_window_t Xid = 0;              // 0 while not made
    xcb_colormap_t Colormap = 0;       // the window's own, with the ARGB visual
    cairo_surface_t* Target = nullptr; // cairo on the X window
    bool Argb = false;                 // made with the ARGB visual
    bool Placed = false;               // moved to view.rect at least once
    bool Shown = false;                // asked to be mapped
    bool Mapped = false;               // mapped, and set up as the flags ask
    RECT Applied{};                    // the device rectangle last given to the X server
    // What the X server last got, so that only a change is sent: every shape or opacity sent
    // makes the window manager and the compositor read the window again.
    struct Shape {
        bool Whole = true;                   // the whole window; else the rectangles
        std::vector<xcb_rectangle_t> Opaque; // the opaque pixels, none: nothing at all
    };
    std::optional<Shape> AppliedShape; // none yet
    double AppliedOpacity = 1.0;       // 1: no opacity property
};

struct XcbBackend::Atoms {
    xcb_atom_t WmProtocols = 0;
    xcb_atom_t WmDeleteWindow = 0;
    xcb_atom_t WmState = 0;
    xcb_atom_t NetWmState = 0;
    xcb_atom_t StateSkipTaskbar = 0;
    xcb_atom_t StateSkipPager = 0;
    xcb_atom_t StateSticky = 0;
    xcb_atom_t StateBelow = 0;
    xcb_atom_t StateAbove = 0;
    xcb_atom_t NetWmWindowType = 0;
    xcb_atom_t TypeDesktop = 0;
    xcb_atom_t TypeUtility = 0;
    xcb_atom_t NetWmDesktop = 0;
    xcb_atom_t NetWmName = 0;
    xcb_atom_t NetWmPid = 0;
    xcb_atom_t NetWmUserTime = 0;
    xcb_atom_t NetWmOpacity = 0;
    xcb_atom_t NetWorkarea = 0;
    xcb_atom_t NetCurrentDesktop = 0;
    xcb_atom_t MotifWmHints = 0;
    xcb_atom_t Utf8String = 0;
    xcb_atom_t Compositor = 0; // _NET_WM_CM_Sn of the screen
};

} // namespace nimbora::shell
