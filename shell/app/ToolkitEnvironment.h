#pragma once
// What the toolkit of a desktop module is told before it starts, so that it brings no more
// than the run needs, and taken back once it has started, so that the programs a run starts
// (the browser for an address) get the person's own environment.
//
// - The accessibility bridge stays off (NO_AT_BRIDGE=1) unless the person or the desktop asked
//   for it: NO_AT_BRIDGE already set (to any value), GNOME_ACCESSIBILITY=1, or atk-bridge named
//   in GTK_MODULES. Starting it costs a session-bus connection and its objects at every start,
//   for windows that hold no text a screen reader could use.
// - No OpenGL (GDK_GL=disable unless GDK_GL is set): the windows are drawn with cairo in
//   memory, and GDK would otherwise set up GL for its visuals on some displays, which brings
//   the GL driver (with a software one, a compiler of its own: over 15 MB).
// - For a run that shows windows, the bare theme (shell/backends/toolkit/ToolkitTheme.h)
//   unless the person set GTK_THEME: the person's theme is read when something themed opens,
//   which also takes GTK_THEME away; addresses open without it meanwhile.
//
// Only what is unset is set. The toolkit reads the first two while it starts; Started takes
// back those of them that were set here.
//
// Threads: the main thread; made before any other thread reads the environment, Started
// once the toolkit has started, when no thread of the run but the toolkit's own runs (they
// read none of these).

#include <string>
#include <vector>

namespace nimbora::shell {

enum class ToolkitUse {
    Windows, // a run that shows windows: menus, boxes, tooltips and dialogs only now and then
    Dialog,  // the settings dialog on its own
};

class ToolkitEnvironment {
public:
    explicit ToolkitEnvironment(ToolkitUse use);
    ToolkitEnvironment(const ToolkitEnvironment&) = delete;
    ToolkitEnvironment& operator=(const ToolkitEnvironment&) = delete;

    // The toolkit has started (or could not): what only its start reads goes again.
    void Started();
    // Every name set here (and not yet taken back), for a backend whose toolkit starts later
    // to keep from the programs it starts.
    std::vector<std::string> SetHere() const;

private:
    std::vector<const char*> startOnly_; // names set here that only the start reads
    bool themeSetHere_ = false;
};

} // namespace nimbora::shell
