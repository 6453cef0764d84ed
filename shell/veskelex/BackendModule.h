#pragma once
// A desktop backend as a module: a shared library that veskel opens at run time, only when a
// run shows windows on a desktop, so that offscreen runs, scripts and the commands without
// windows never map a toolkit or display library. Each backend module exports exactly one
// function, kBackendEntry, with the signature of BackendEntry:
//
//   extern "C" nimbora::shell::Backend* VeskelOpenBackend(nimbora::shell::BackendOpening* opening);
//
// It checks opening->version against its own kBackendModuleVersion, opens its display and
// returns a new backend (the caller owns it and deletes it through Backend's virtual
// destructor), or returns null with opening->error saying why (no display, a compositor
// without the protocol, another build). A module that returns null leaves the toolkit as it
// found it, so that the next one can still open its own display: it probes before it
// initialises GTK for its platform (GTK keeps the first default display it opened). The
// module stays loaded for the rest of the process: toolkits cannot be unloaded, and the
// backend's code lives in it.
//
// veskel prepares the toolkit's environment before any module opens (no accessibility
// bridge, no OpenGL, the bare theme: shell/app/ToolkitEnvironment.h); a GTK module calls
// RegisterBareTheme (shell/backends/toolkit/ToolkitTheme.h) before GTK starts, and its
// menus, boxes and tooltips call UseDesktopTheme before they show.
//
// The modules lie in veskel's module folder (shell/app/ModuleLoader.h says where), by these
// file names.
//
// Threads: the entry is called on the window system's user-interface thread, before the
// window system starts with the backend.

#include "base/result/Result.h"
#include "shell/veskelex/Backend.h"
#include "shell/veskelex/BackendHost.h"

#include <string>
#include <vector>

namespace nimbora::shell {

// Raised whenever Backend, WindowView or BackendOpening change their layout: a module from
// another build is refused instead of being called with a different layout.
constexpr int kBackendModuleVersion = 3;

inline constexpr char kBackendEntry[] = "VeskelOpenBackend";
// X11 (or XWayland) with xcb and cairo; GTK only for menus, tooltips and boxes.
inline constexpr char kXcbBackendModule[] = "backend-xcb.so";
// X11 (or XWayland) with GTK 3: the fallback.
inline constexpr char kX11BackendModule[] = "backend-x11.so";
// Wayland compositors that offer the layer-shell protocol.
inline constexpr char kLayerShellBackendModule[] = "backend-layershell.so";

// Opens another module of veskel's module folder by file name and returns its entry `entry`,
// or a failure when it is missing, unsafe or does not load (ModuleLoader.h).
using ModuleOpener = base::Result<void*> (*)(const std::string& file, const char* entry);

struct BackendOpening {
    int Version = kBackendModuleVersion;
    BackendLinks Links;                // what the backend is given to use (BackendHost.h)
    ModuleOpener OpenModule = nullptr; // for a module the backend loads when first needed
    // Variables veskel set for the toolkit's start, which programs started by the backend
    // (an address's handler) must not get.
    std::vector<std::string> ChildEnvironment;
    std::string Error; // why no backend was returned
};

using BackendEntry = Backend* (*)(BackendOpening* opening);

} // namespace nimbora::shell
