#pragma once
// Asks the Wayland display named by WAYLAND_DISPLAY, before any toolkit connects to it,
// whether it offers the layer shell: GTK can be started for one display kind only, so the
// choice between this backend and X11 is made here.
//
// Threads: any; opens and closes its own connection.

#include <string>

namespace nimbora::shell {

enum class WaylandOffer { NoDisplay, Refused, NoLayerShell, LayerShell };

// `detail` says why, for a message, when the answer is not LayerShell.
WaylandOffer ProbeWayland(std::string& detail);

} // namespace nimbora::shell
