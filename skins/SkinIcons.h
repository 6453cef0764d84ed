#pragma once
// The condition icons of the skin: the forecast's icon numbers 0 to 9 rendered from an icon
// theme's SVG files into N.png (48 pixels) and Ns.png (16 pixels), and for screens of two
// device pixels per unit into N@2x.png and Ns@2x.png (96 and 32 pixels). Any thread.

#include <array>
#include <string>

namespace nimbora::skin {

constexpr int kIconSize = 48;
constexpr int kSmallIconSize = 16;

// The theme's file name, without ".svg", for each icon number: 0 to 3 the cloudiness
// without precipitation (clear, mostly clear, cloudy, overcast), 4 and 5 rain at cloudy and
// overcast skies, 6 and 7 snow likewise, 8 thunderstorm, 9 no data (also shown while a
// refresh loads).
extern const std::array<const char*, 10> kIconNames;

// Renders every icon from the SVG files in themeFolder into outFolder at scale × its size
// (files N.png at 1, N@2x.png at 2); false with `error` naming the first file that could not
// be read or written.
bool WriteIcons(const std::string& themeFolder, const std::string& outFolder, int scale,
                std::string& error);

} // namespace nimbora::skin
