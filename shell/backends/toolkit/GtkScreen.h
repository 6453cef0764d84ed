#pragma once
// What the GTK desktop backends ask of the desktop beyond their windows: opening an address
// with the default handler, the screen's resolution and scale, and its monitors.
//
// Threads: the user-interface thread (GTK's), after GTK is initialised.

#include "host/SystemServices.h"
#include "shell/backends/toolkit/DoubleClick.h"

#include <string>
#include <vector>

namespace nimbora {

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

} // namespace nimbora
