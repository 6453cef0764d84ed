#pragma once
// The pieces the detail pages are made of, each a fragment of HTML: the document around a
// page, the town's heading and navigation, the current period, the coming periods, the hours
// as a chart and as a strip, the days as rows and as a chart, the provider's credit. Every
// text from outside is escaped here. Pure functions: any thread may call them.

#include "feeds/model/HourlyForecast.h"
#include "feeds/pages/DetailPath.h"
#include "feeds/pages/PageTexts.h"
#include "feeds/pages/WeatherSpan.h"
#include "feeds/zone/ZoneClock.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nimbora::feeds {

// What every piece of one page reads. Forecast holds its temperatures and wind speeds in the
// request's units already (feeds/pages/PageUnits.h).
struct PageContext {
    const DetailRequest& Request;
    const HourlyForecast& Forecast;
    const ZoneClock& Clock;
    const PageTexts& Texts;
    std::int64_t Now;
};

// A whole document: title (escaped), body class, body. refreshSeconds > 0 makes the browser
// load the page again after that long (for a page that waits for data).
std::string Document(const PageTexts& texts, std::string_view title, std::string_view bodyClass,
                     std::string_view body, int refreshSeconds = 0);

std::string TownHeading(const PageContext& page);
std::string Navigation(const DetailRequest& request, const PageTexts& texts);
std::string CurrentPeriod(const PageContext& page, const WeatherSpan& period);
std::string ComingPeriods(const PageContext& page, std::span<const WeatherSpan> periods);
// The coming hours as a chart and, below it, every few hours as a strip of icons.
std::string HourlyCard(const PageContext& page, std::span<const HourlySample> hours, bool narrow);
std::string DayRows(const PageContext& page, std::span<const WeatherSpan> days,
                    std::string_view heading);
std::string DailyChart(const PageContext& page, std::span<const WeatherSpan> days);
std::string Credit(const HourlyForecast& forecast, const PageTexts& texts);

} // namespace nimbora::feeds
