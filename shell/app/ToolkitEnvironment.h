#pragma once
// What the toolkit of a desktop module is told before it starts, so that it brings no more
// than the run needs. Set once, before the first module opens the display.
//
// - The accessibility bridge stays off (NO_AT_BRIDGE=1) unless the person or the desktop asked
//   for it: NO_AT_BRIDGE already set (to any value), GNOME_ACCESSIBILITY=1, or atk-bridge named
//   in GTK_MODULES. Loading it costs a session-bus connection and several libraries at every
//   start, for windows that hold no text a screen reader could use.
//
// Main thread, before any other thread reads the environment.

namespace nimbora {

void PrepareToolkitEnvironment();

} // namespace nimbora
