#pragma once
// The plug-in's XML feed of one town, built from the provider's hourly forecast at a given
// moment: four periods from the current one on, the town's name in the bytes that the
// build which asked reads right, and the provider's credit. Pure function: any thread.

#include "base/result/Result.h"
#include "feeds/feedxml/CodePages.h"
#include "feeds/model/HourlyForecast.h"

#include <cstdint>
#include <optional>
#include <string>

namespace nimbora::feeds {

// The whole feed, or a failure saying why there is none (the forecast is short).
using BuiltFeed = base::Result<std::string>;

// townName is UTF-8 (the name in the build's language); now is seconds since 1970 UTC.
BuiltFeed BuildFeed(const HourlyForecast& forecast, const std::string& townName,
                    FeedLanguage language, std::int64_t now);

} // namespace nimbora::feeds
