#include "shell/backends/toolkit/DoubleClick.h"

#include <cstdlib>
#include <gtk/gtk.h>

namespace nimbora {

bool DoubleClick::Press(HWND window, std::uint32_t time, POINT at) {
    gint limit = 400;
    gint distance = 5;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &limit,
                 "gtk-double-click-distance", &distance, nullptr);
    const bool pair = window_ == window && time - time_ <= static_cast<std::uint32_t>(limit) &&
                      std::abs(at.x - at_.x) <= distance && std::abs(at.y - at_.y) <= distance;
    if (pair) {
        *this = DoubleClick{};
    } else {
        window_ = window;
        time_ = time;
        at_ = at;
    }
    return pair;
}

} // namespace nimbora
