#include "forecast/ParseForecasts.h"

#include "forecast/AttrInt.h"
#include "forecast/ResolveCondition.h"
#include "forecast/simpleXML.h"

#include <new>
#include <string>

namespace nimbora {
namespace {

constexpr std::size_t kMinTownLength = 600;

// One child element of FORECAST (or FORECAST itself), located once per period; every
// search still runs on the whole period text, as separate GetTagAttrInt calls would.
class Element {
public:
    Element(std::string_view text, std::string_view open, std::string_view close)
        : window_(LocateTag(text, open, close)) {}
    std::int32_t Int(std::string_view pattern) const {
        return AttrTextToInt(TagWindowValue(window_, pattern));
    }

private:
    TagWindow window_;
};

} // namespace

void ParsePeriod(std::string_view text, TForecast& period) {
    const Element forecast(text, "<FORECAST", "</FORECAST>");
    period.Day = forecast.Int("day=\"");
    period.Month = forecast.Int("month=\"");
    period.Year = forecast.Int("year=\"");
    period.Hour = forecast.Int("hour=\"");
    period.Weekday = forecast.Int("weekday=\"");
    period.Tod = forecast.Int("tod=\"");

    const Element phenomena(text, "<PHENOMENA", "</PHENOMENA>");
    period.Cloudiness = phenomena.Int("cloudiness=\"");
    period.Precipitation = phenomena.Int("precipitation=\"");
    period.RPower = phenomena.Int("rpower=\"");
    period.SPower = phenomena.Int("spower=\"");

    const Element pressure(text, "<PRESSURE", "</PRESSURE>");
    period.PressureMax = pressure.Int("max=\"");
    period.PressureMin = pressure.Int("min=\"");

    const Element temperature(text, "<TEMPERATURE", "</TEMPERATURE>");
    period.TemperatureMax = temperature.Int("max=\"");
    period.TemperatureMin = temperature.Int("min=\"");

    const Element wind(text, "<WIND", "</WIND>");
    period.WindMax = wind.Int("max=\"");
    period.WindMin = wind.Int("min=\"");
    period.WindDirection = wind.Int("direction=\"");

    const Element relwet(text, "<RELWET", "</RELWET>");
    period.RelWet = relwet.Int("max=\"");

    period.Icon = 0;
    period.Condition = 0;
    ResolveCondition(period.Precipitation, period.Cloudiness, period.Icon, period.Condition);
}

bool ParseForecasts(std::string_view text, TDateTime loadTime, TForecasts& forecasts) {
    try {
        const TagSpan townSpan = TagSpanOf(text, "TOWN");
        const std::string_view town = CopyText(text, townSpan.from, townSpan.count);
        forecasts.Town = GetTagAttr(town, "TOWN", "sname");
        if (town.size() < kMinTownLength) {
            return false;
        }
        // Each extraction takes its element out of rest, so the next finds the following
        // one; without one left it yields a piece of the TOWN opening text and removes
        // nothing.
        std::string rest(town);
        for (int i = 0; i < static_cast<int>(forecasts.Periods.size()); ++i) {
            const TagSpan span = TagSpanOf(rest, "FORECAST");
            TForecast& period = forecasts.Periods[static_cast<std::size_t>(i)];
            ParsePeriod(CopyText(rest, span.from, span.count), period);
            RemoveText(rest, span.from, span.count);
            if (period.Tod == 2) {
                forecasts.DayPeriod = i;
            } else if (period.Tod == 0) {
                forecasts.NightPeriod = i;
            }
        }
        forecasts.Loaded = loadTime;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace nimbora
