#pragma once
// Inside the layer-shell backend: one shown window, shared by the backend's files.
//
// Threads: the user-interface thread only.

#include "shell/backends/layershell/LayerShellBackend.h"

#include <gtk/gtk.h>

namespace nimbora::shell {

struct LayerShellBackend::Shown {
    LayerShellBackend* Backend = nullptr;
    HWND Handle = nullptr;
    WindowView View;
    GtkWidget* Widget = nullptr;
    SurfacePtr Image;
    std::vector<HintView> Hints;
    GdkMonitor* Monitor = nullptr; // the output asked for; null before the first placement
    POINT Margins{};               // as last asked for
    bool Placed = false;           // margins and size given at least once
    RECT Applied{};                // the rectangle last given to GTK
    wl_surface* Surface = nullptr; // while mapped
};

} // namespace nimbora::shell
