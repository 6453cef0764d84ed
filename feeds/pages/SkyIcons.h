#pragma once
// Weather icons drawn here as small inline SVG (no files, nothing fetched): sun, moon,
// clouds, drops, flakes, a bolt. Colours come from the page's style sheet, so the icons
// follow the light and the dark theme. Pure function: any thread may call it.

#include "feeds/pages/SkyCondition.h"

#include <string>
#include <string_view>

namespace nimbora::feeds {

// An <svg> element of size x size CSS pixels; night draws the moon instead of the sun. label
// is its accessible name and tooltip, already escaped for HTML.
std::string SkyIcon(Sky sky, bool night, int size, std::string_view label);

} // namespace nimbora::feeds
