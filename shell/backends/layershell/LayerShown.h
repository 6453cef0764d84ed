#pragma once
// Inside the layer-shell backend: one shown window, shared by the backend's files.
//
// Threads: the user-interface thread only.

#include "shell/backends/layershell/LayerShellBackend.h"

#include <gtk/gtk.h>

namespace nimbora::shell {

struct LayerShellBackend::Shown {
    LayerShellBackend* backend = nullptr;
    HWND handle = nullptr;
    WindowView view;
    GtkWidget* widget = nullptr;
    SurfacePtr image;
    std::vector<HintView> hints;
    GdkMonitor* monitor = nullptr; // the output asked for; null before the first placement
    POINT margins{};               // as last asked for
    bool placed = false;           // margins and size given at least once
    RECT applied{};                // the rectangle last given to GTK
    wl_surface* surface = nullptr; // while mapped
};

} // namespace nimbora::shell
