/*
 * Builds cache paths; the one-argument form evaluates CacheFolder() on each call and creates no
 * folder.
 */
#include "net/CacheFileName.h"

#include "net/CacheFolder.h"

namespace nimbora {

std::string CacheFileName(std::int32_t townId) {
    return CacheFileName(CacheFolder().Path, townId);
}

std::string CacheFileName(const std::string& folder, std::int32_t townId) {
    return folder + "/" + std::to_string(townId) + ".xml";
}

} // namespace nimbora
