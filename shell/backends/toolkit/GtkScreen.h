#pragma once
// What the GTK desktop backends ask of the desktop beyond their windows: opening an address
// with the default handler, the screen's resolution and scale, its monitors and work area.
//
// Threads: the user-interface thread (GTK's), after GTK is initialised.

#include "host/SystemServices.h"
#include "shell/backends/toolkit/DoubleClick.h"
#include "shell/veskelex/NewWindowPlace.h"

#include <string>
#include <vector>

namespace nimbora::shell {

// Opens the address with the desktop's default handler; says why on standard error when it
// cannot.
bool OpenWithDefaultHandler(const std::string& url);
// The default screen's pixels per inch (96 when GDK does not know).
int ScreenPixelsPerInch();
// Device pixels per unit of the primary monitor (or the first), at least 1.
int ScreenDeviceScale();
// The desktop's double-click time and distance, as GTK's settings give them.
ClickLimits DesktopClickLimits();
// The monitors' rectangles in GDK's layout (logical pixels).
std::vector<RECT> MonitorRects();
// The monitors and the primary monitor's (or the first one's) work area as GDK reads it
// from the window manager: on X11 the _NET_WORKAREA that the panels' struts leave.
DesktopArea MonitorsWithWorkArea();

} // namespace nimbora::shell
