#pragma once
// The one style sheet of the detail pages, inlined into each: light and dark colours by the
// browser's theme, the system's fonts (no web fonts), a narrow layout for small screens.

#include <string_view>

namespace nimbora::feeds {

extern const std::string_view kPageStyle;

} // namespace nimbora::feeds
