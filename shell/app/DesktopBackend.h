#pragma once
// The backend of a run that shows its windows on a desktop, opened from its module
// (shell/veskelex/BackendModule.h) only then: Wayland's layer shell first when WAYLAND_DISPLAY
// is set and that module is installed, else X11 (XWayland included): xcb and cairo, or GTK's
// windows when asked or when the xcb module is not installed. A module that cannot
// open its display hands on to the next one; their reasons are kept for the message.
//
// Main thread (the window system's user-interface thread), before the window system starts,
// with the toolkit's environment prepared (ToolkitEnvironment.h).

#include "shell/veskelex/Backend.h"
#include "shell/veskelex/BackendHost.h"

#include <memory>
#include <string>
#include <vector>

namespace nimbora::shell {

struct DesktopBackend {
    std::unique_ptr<shell::Backend> Backend; // null when no desktop could be opened
    std::string Shown;                       // what it shows on ("X11", ...), for the person
    // Why no backend was opened, or, with one, why those tried before it were not.
    std::string Error;
    // The backend starts the toolkit only for its first popup (the xcb backend).
    bool ToolkitLater = false;
};

// The backend is given `links` to use for the rest of its life. On X11 the xcb backend is
// tried first, unless `toolkitWindows` asks for GTK's; a missing xcb module hands on to GTK.
// `childEnvironment` names what veskel set for the toolkit's start (ToolkitEnvironment.h).
DesktopBackend OpenDesktopBackend(BackendLinks links, bool toolkitWindows,
                                  std::vector<std::string> childEnvironment);

// Whether the backend tried first starts the toolkit with its windows (GTK's windows, the
// layer shell) rather than for its first popup (xcb). Any thread; reads the environment.
bool ToolkitStartsWithWindows(bool toolkitWindows);

} // namespace nimbora::shell
