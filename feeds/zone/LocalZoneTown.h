#pragma once
// The town of this computer's time zone: the principal city that the time-zone database names
// for the zone, with its coordinates, so that a first start can show weather near the user
// without asking anything of the network. Reads only local files: any thread may call it
// (it reads TZ, so not while another thread changes the environment).

#include <optional>
#include <string>

namespace nimbora::feeds {

// The town id that stands for "the town of this computer's time zone" in a store and in the
// feed service's requests.
inline constexpr long long kLocalZoneTownId = 1;

struct ZoneTown {
    std::string Zone; // "Europe/Berlin", the name the table gives
    std::string Name; // "Berlin", UTF-8
    double Latitude = 0;
    double Longitude = 0;
};

// The zone folder is the folder of ZoneTable: zone names are paths below it, and a zone that
// the tables lack but that is a link there (an old name such as "Europe/Kiev") is looked up
// under the name the link leads to.
struct ZoneFiles {
    std::string ZoneTable = "/usr/share/zoneinfo/zone1970.tab";
    // Read when ZoneTable lacks the zone: it still has a line for zones that the newer table
    // merged into another country's ("Europe/Oslo" into "Europe/Berlin").
    std::string CountryZoneTable = "/usr/share/zoneinfo/zone.tab";
    std::string LocalTime = "/etc/localtime";   // a link into the zone database
    std::string TimeZoneFile = "/etc/timezone"; // read when the link names no zone
};

// The zone comes from TZ when it names a zone of the zone folder, else from the link, else from
// the name file. Empty when no zone is known or the tables lack it: UTC and the Etc zones have
// no town.
std::optional<ZoneTown> LocalZoneTown(const ZoneFiles& files = {});

} // namespace nimbora::feeds
