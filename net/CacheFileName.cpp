#include "net/CacheFileName.h"

#include <cstdlib>
#include <initializer_list>

namespace nimbora {

std::string TempFolder() {
    for (const char* name : {"temp", "TEMP", "TMP", "TMPDIR"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "/tmp";
}

std::string CacheFileName(std::int32_t townId) {
    return TempFolder() + "/" + std::to_string(townId) + ".xml";
}

} // namespace nimbora
