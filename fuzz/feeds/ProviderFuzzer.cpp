// Anything a provider, a client or a damaged cache file can send the feed service: the
// readers never crash, and whatever forecast they accept makes a feed that the plug-in reads.
// The first byte chooses the reader.

#include "feeds/directory/CacheRecords.h"
#include "feeds/feedxml/FeedXml.h"
#include "feeds/front/FeedPath.h"
#include "feeds/front/HostCheck.h"
#include "feeds/front/HttpCaching.h"
#include "feeds/http/HttpDate.h"
#include "feeds/metno/MetNorwayAnswers.h"
#include "feeds/openmeteo/OpenMeteoAnswers.h"
#include "forecast/ParseForecasts.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace nimbora::feeds;

// A forecast that was accepted makes a feed the plug-in reads, at any moment its hours hold.
void CheckFeed(const HourlyForecast& forecast) {
    for (std::size_t i = 1; i < forecast.Hours.size(); ++i) {
        if (forecast.Hours[i].Time != forecast.Hours[i - 1].Time + 3600) {
            std::abort();
        }
    }
    if (forecast.Hours.empty()) {
        return;
    }
    for (FeedLanguage language : {FeedLanguage::English, FeedLanguage::Russian}) {
        const BuiltFeed feed =
            BuildFeed(forecast, forecast.Town.Name, language, forecast.Hours.front().Time);
        if (feed) {
            nimbora::TForecasts read;
            if (!feed.Value().starts_with("<?xml") ||
                !nimbora::ParseForecasts(feed.Value(), 0, read)) {
                std::abort();
            }
        } else if (feed.Error().empty()) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    TownInfo town{2950159, "Berlin", "", "", 52.52, 13.41, "Europe/Berlin"};
    switch (data[0] % 6) {
    case 0:
        if (auto answer = ReadForecastAnswer(text, town, 0); answer) {
            CheckFeed(answer.Value());
        }
        break;
    case 1:
        if (auto answer = ReadLocationforecast(text, town, 0); answer) {
            CheckFeed(answer.Value());
        }
        break;
    case 2:
        if (auto record = ReadForecastRecord(text, 2950159); record) {
            CheckFeed(*record);
        }
        break;
    case 3:
        if (auto record = ReadTownRecord(text, 2950159, "ru"); record && record->Id != 2950159) {
            std::abort();
        }
        break;
    case 4: {
        HttpRequest request{"GET", "/", {{"host", std::string(text)}}};
        const int verdict = CheckHost(request, HostPolicy{47211});
        (void)ReadHttpDate(text);
        if (verdict != 0 && verdict != 400 && verdict != 421) {
            std::abort();
        }
        break;
    }
    default: {
        const FeedTown feed = FeedTownOfPath(TargetPath(text));
        if (feed.Id < 0 || feed.Id > 2147483647 || (feed.Id != 0 && !feed.IsFeed)) {
            std::abort();
        }
    }
    }
    return 0;
}
