/*
 * Picks and opens the backend module for a desktop run. Candidates orders the modules by the
 * environment, the caller's wish and what is installed; OpenDesktopBackend tries them in turn
 * until one yields a backend. ToolkitStartsWithWindows looks only at the head of the same list, so
 * it needs the same toolkitWindows value to match.
 */
#include "shell/app/DesktopBackend.h"

#include "shell/app/ModuleLoader.h"
#include "shell/veskelex/BackendModule.h"

#include <glib.h>
#include <string>
#include <vector>

namespace nimbora::shell {
namespace {

struct Candidate {
    const char* File;
    const char* Shown;
};

// The list is never empty, as one of the two X11 entries is always added; front() below relies on
// that.
std::vector<Candidate> Candidates(bool toolkitWindows) {
    std::vector<Candidate> candidates;
    const char* wayland = g_getenv("WAYLAND_DISPLAY");
    // Without the layer-shell module (not built here) a Wayland desktop still gets XWayland.
    if (wayland && *wayland && ModuleInstalled(kLayerShellBackendModule)) {
        candidates.push_back({kLayerShellBackendModule, "Wayland (layer shell)"});
    }
    if (!toolkitWindows && ModuleInstalled(kXcbBackendModule)) {
        candidates.push_back({kXcbBackendModule, "X11"});
    } else {
        candidates.push_back({kX11BackendModule, "X11 (GTK)"});
    }
    return candidates;
}

} // namespace

bool ToolkitStartsWithWindows(bool toolkitWindows) {
    // Made a std::string so that the texts are compared, not the pointers.
    return std::string(Candidates(toolkitWindows).front().File) != kXcbBackendModule;
}

DesktopBackend OpenDesktopBackend(BackendLinks links, bool toolkitWindows,
                                  std::vector<std::string> childEnvironment) {
    DesktopBackend opened;
    for (const Candidate& candidate : Candidates(toolkitWindows)) {
        std::string error;
        const base::Result<void*> found = OpenModuleEntry(candidate.File, kBackendEntry);
        if (!found) {
            error = found.Error();
        } else {
            auto entry = reinterpret_cast<BackendEntry>(found.Value());
            BackendOpening opening{
                kBackendModuleVersion, links, &OpenModuleEntry, childEnvironment, {}};
            if (Backend* backend = entry(&opening)) {
                opened.Backend.reset(backend);
                opened.Shown = candidate.Shown;
                opened.ToolkitLater = std::string(candidate.File) == kXcbBackendModule;
                return opened;
            }
            // The entry returned null and left its reason in `opening`; the loop goes on to the
            // next candidate.
            error = opening.Error;
        }
        opened.Error += (opened.Error.empty() ? "" : "; ") + error;
    }
    return opened;
}

} // namespace nimbora::shell
