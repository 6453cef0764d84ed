#pragma once
// The town of this computer's time zone: the principal city that the time-zone database names
// for the zone, with its coordinates, so that a first start can show weather near the user
// without asking anything of the network. Reads only local files: any thread may call it.

#include <optional>
#include <string>

namespace nimbora::feeds {

// The town id that stands for "the town of this computer's time zone" in a store and in the
// feed service's requests.
inline constexpr long long kLocalZoneTownId = 1;

struct ZoneTown {
    std::string Zone;  // "Europe/Berlin"
    std::string Name;  // "Berlin", UTF-8
    double Latitude = 0;
    double Longitude = 0;
};

struct ZoneFiles {
    std::string ZoneTable = "/usr/share/zoneinfo/zone1970.tab";
    std::string LocalTime = "/etc/localtime"; // a link into the zone database
    std::string TimeZoneFile = "/etc/timezone"; // read when the link names no zone
};

// The zone comes from TZ when it names one, else from the files. Empty when no zone is known
// or the table lacks it.
std::optional<ZoneTown> LocalZoneTown(const ZoneFiles& files = {});

} // namespace nimbora::feeds
