#pragma once
// The backend a window system gets when a plug-in calls into the library before the shell
// started it (a fault of the caller, reported once by WindowSystem::StartedOrStandIn). It shows
// nothing: windows, images and hints are dropped, menus are dismissed, message boxes answer IDOK,
// addresses are not opened; 96 pixels per inch. The real backends live in shell/backends/,
// above this library, and the program gives one to WindowSystem::Start.
//
// Threads: the user-interface thread only.

#include "shell/veskelex/Backend.h"

namespace nimbora::shell {

class StandInBackend final : public Backend {
public:
    const char* Name() const override { return "stand-in"; }
    void WindowCreated(const WindowView&) override {}
    void WindowChanged(const WindowView&) override {}
    void WindowPainted(const WindowView&, cairo_surface_t*) override {}
    void WindowDestroyed(HWND) override {}
    void WindowHints(HWND, const std::vector<HintView>&) override {}
    UINT_PTR TrackMenu(const MenuView&) override { return 0; }
    int MessageBox(HWND, const std::string&, const std::string&, UINT) override { return IDOK; }
    bool OpenUrl(const std::string&) override { return false; }
    int PixelsPerInch() const override { return 96; }
};

} // namespace nimbora::shell
