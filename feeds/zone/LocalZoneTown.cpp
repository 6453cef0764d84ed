// Placeholder until the zone table is read: no zone is known.

#include "feeds/zone/LocalZoneTown.h"

namespace nimbora::feeds {

std::optional<ZoneTown> LocalZoneTown(const ZoneFiles&) { return std::nullopt; }

} // namespace nimbora::feeds
