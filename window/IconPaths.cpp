// The icon files of the forecast windows, inside the configured icon folder.

#include "window/TWeatherVeskelWND.h"

namespace nimbora {

std::string IconPath(int icon) {
    return std::string(Options.IconFolder) + "\\" + std::to_string(icon) + ".png";
}

std::string SmallIconPath(int icon) {
    return std::string(Options.IconFolder) + "\\" + std::to_string(icon) + "s.png";
}

std::string LoadingIconPath() {
    return std::string(Options.IconFolder) + "\\9.png";
}

} // namespace nimbora
