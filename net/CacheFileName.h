#pragma once
// Where a town's last good feed is kept.

#include <cstdint>
#include <string>

namespace nimbora {

// The first of the environment variables temp, TEMP, TMP and TMPDIR that is set and not
// empty; "/tmp" when none is.
std::string TempFolder();

// TempFolder() + "/" + decimal id + ".xml".
std::string CacheFileName(std::int32_t townId);

} // namespace nimbora
