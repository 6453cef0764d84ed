#pragma once
// The towns of the demo feed service: each one a sample feed with a town name and weather of
// its own, so that the demo shows different skies. Any thread; the table is constant.

#include "demo/FeedRedating.h"

#include <optional>
#include <string>
#include <vector>

namespace nimbora::demo {

// The sky of one period: the feed's PHENOMENA and TEMPERATURE values.
struct DemoPeriod {
    int cloudiness;
    int precipitation;
    int temperatureMin;
    int temperatureMax;
};

struct DemoTown {
    int id;
    const char* sample;              // "forecast-en.xml" or "forecast-ru.xml" in the samples folder
    const char* townName;            // the feed's "sname", URL-encoded as the service writes it
    const char* shownName;           // the name as a person reads it, UTF-8
    std::vector<DemoPeriod> periods; // the four periods; empty keeps the sample's
};

// Every town, the English ones first; one id answers 404 (kFailingTownId).
const std::vector<DemoTown>& DemoTowns();
constexpr int kFailingTownId = 404;

// The town id of a feed address ("http://host/xml/03772_1.xml" or a path "/xml/27612_1.xml"),
// or nothing when the address is not a feed address.
std::optional<int> TownIdOfAddress(const std::string& address);

// The feed of the town, made from its sample and dated from `today` on; nothing for an
// unknown town, the failing town, or a sample that cannot be read.
std::optional<std::string> DemoFeed(int townId, const std::string& samplesFolder, Day today);

} // namespace nimbora::demo
