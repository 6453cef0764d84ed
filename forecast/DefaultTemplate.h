#pragma once
// The build's default text template in the chosen units. The default (DefaultTextFormat,
// used when the store holds no template) writes the feed's units as literals ("°C", "mm",
// "m/s"); read as they stand, a window in °F would say "39..41 °C". So while a unit is not
// the feed's, its literal reads as its label placeholder. With the feed's units the template
// stays byte for byte the default.
//
// Threads: any thread; pure function.

#include "forecast/Units.h"

#include <string>
#include <string_view>

namespace nimbora {

// templateText, with the default template's unit literals made label placeholders when
// templateText is that default; any other template is kept as written.
std::string TemplateInUnits(std::string_view templateText, const TUnits& units);

} // namespace nimbora
