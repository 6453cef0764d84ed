#pragma once
// The towns of the samples source: each one a sample feed with a town name and weather of
// its own, so that scripts/run shows different skies without a network. Any thread; the
// table is constant.

#include "feeds/samples/FeedRedating.h"

#include <optional>
#include <string>
#include <vector>

namespace nimbora::feeds::samples {

// The sky of one period: the feed's PHENOMENA and TEMPERATURE values.
struct SamplePeriod {
    int cloudiness;
    int precipitation;
    int temperatureMin;
    int temperatureMax;
};

struct SampleTown {
    int id;
    const char* sample;    // "forecast-en.xml" or "forecast-ru.xml" in the samples folder
    const char* townName;  // the feed's "sname", URL-encoded as the service writes it
    const char* shownName; // the name as a person reads it, UTF-8
    std::vector<SamplePeriod> periods; // the four periods; empty keeps the sample's
};

// Every town, the English ones first; one id answers 404 (kFailingTownId).
const std::vector<SampleTown>& SampleTowns();
constexpr int kFailingTownId = 404;

// The feed of the town, made from its sample and dated from `today` on; nothing for an
// unknown town, the failing town, or a sample that cannot be read.
std::optional<std::string> SampleFeed(int townId, const std::string& samplesFolder, Day today);

} // namespace nimbora::feeds::samples
