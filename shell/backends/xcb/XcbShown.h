#pragma once
// Inside the xcb backend: one shown window and the atoms, shared by the backend's files.
//
// Threads: the user-interface thread only.

#include "shell/backends/xcb/XcbBackend.h"

#include <cairo.h>
#include <xcb/xcb.h>

namespace nimbora::shell {

struct XcbBackend::Shown {
    HWND handle = nullptr;
    WindowView view;
    std::vector<HintView> hints;
    SurfacePtr image;
    xcb_window_t xid = 0;              // 0 while not made
    xcb_colormap_t colormap = 0;       // the window's own, with the ARGB visual
    cairo_surface_t* target = nullptr; // cairo on the X window
    bool argb = false;                 // made with the ARGB visual
    bool placed = false;               // moved to view.rect at least once
    bool shown = false;                // asked to be mapped
    bool mapped = false;               // mapped, and set up as the flags ask
    RECT applied{};                    // the device rectangle last given to the X server
};

struct XcbBackend::Atoms {
    xcb_atom_t wmProtocols = 0;
    xcb_atom_t wmDeleteWindow = 0;
    xcb_atom_t wmState = 0;
    xcb_atom_t netWmState = 0;
    xcb_atom_t stateSkipTaskbar = 0;
    xcb_atom_t stateSkipPager = 0;
    xcb_atom_t stateSticky = 0;
    xcb_atom_t stateBelow = 0;
    xcb_atom_t stateAbove = 0;
    xcb_atom_t netWmWindowType = 0;
    xcb_atom_t typeDesktop = 0;
    xcb_atom_t typeUtility = 0;
    xcb_atom_t netWmDesktop = 0;
    xcb_atom_t netWmName = 0;
    xcb_atom_t netWmPid = 0;
    xcb_atom_t netWmUserTime = 0;
    xcb_atom_t netWmOpacity = 0;
    xcb_atom_t netWorkarea = 0;
    xcb_atom_t netCurrentDesktop = 0;
    xcb_atom_t motifWmHints = 0;
    xcb_atom_t utf8String = 0;
    xcb_atom_t compositor = 0; // _NET_WM_CM_Sn of the screen
};

} // namespace nimbora::shell
