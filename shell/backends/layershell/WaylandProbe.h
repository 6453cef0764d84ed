#pragma once
// Asks the Wayland display named by WAYLAND_DISPLAY, before any toolkit connects to it,
// whether it offers the layer shell: GTK can be started for one display kind only, so the
// choice between this backend and X11 is made here.
//
// Threads: any; opens and closes its own connection.

#include "base/result/Result.h"

namespace nimbora::shell {

// What a display offers short of the layer shell.
enum class WaylandOffer { NoDisplay, Refused, NoLayerShell };

// Success when the display offers the layer shell; else what it offers instead, with a
// message saying why.
base::Result<void, WaylandOffer> ProbeWayland();

} // namespace nimbora::shell
