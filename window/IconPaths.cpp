// The icon files of the forecast windows, inside the configured icon folder.

#include "window/TWeatherVeskelWND.h"

namespace nimbora {

std::string IconPath(const TOptions& options, int icon) {
    return std::string(options.IconFolder) + "\\" + std::to_string(icon) + ".png";
}

std::string SmallIconPath(const TOptions& options, int icon) {
    return std::string(options.IconFolder) + "\\" + std::to_string(icon) + "s.png";
}

std::string LoadingIconPath(const TOptions& options) {
    return std::string(options.IconFolder) + "\\9.png";
}

} // namespace nimbora
