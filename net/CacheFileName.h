#pragma once
// Where a town's last good feed is kept. Any thread.

#include <cstdint>
#include <string>

namespace nimbora {

// The cache folder (net/CacheFolder.h) + "/" + decimal id + ".xml".
std::string CacheFileName(std::int32_t townId);
// The same name in a folder already chosen.
std::string CacheFileName(const std::string& folder, std::int32_t townId);

} // namespace nimbora
