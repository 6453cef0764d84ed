/*
 * Writes the XML text of one feed by appending strings. BuildFeed first has the hourly forecast
 * reduced to four periods and stops there if that fails, so no partial document is returned. It
 * then writes the declaration, report, source and town elements and calls Forecast once per
 * period. Numbers go through small formatting helpers, and provider texts and the town name are
 * escaped or encoded on the way in.
 */
#include "feeds/feedxml/FeedXml.h"

#include "base/text/MarkupText.h"
#include "base/text/UrlText.h"
#include "feeds/feedxml/PeriodSummary.h"

#include <charconv>
#include <cstdio>

namespace nimbora::feeds {
namespace {

std::string TwoDigits(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

std::string Fixed(double value, int digits) {
    char buffer[48];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    return std::string(buffer, end.ptr);
}

// ClockAt with offset 0 gives the UTC date and time down to the minute; the seconds come from t
// itself. The double remainder keeps them in 0 to 59 before 1970 too: t = -1 gives 59.
std::string UtcStamp(std::int64_t t) {
    const LocalTime utc = ClockAt(t, 0);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.Year, utc.Month,
                  utc.Day, utc.Hour, utc.Minute, static_cast<int>(((t % 60) + 60) % 60));
    return buffer;
}

// The feed counts weekdays from Sunday (1) to Saturday (7); the clock from Monday.
int FeedWeekday(const LocalTime& date) {
    // The remainder wraps 7 to 0, so 7 becomes 1, while 1 becomes 2 and 6 becomes 7.
    return date.Weekday % 7 + 1;
}

std::string Forecast(const PeriodSummary& p) {
    const auto n = [](int value) { return std::to_string(value); };
    std::string xml;
    // "day" before "weekday": the plug-in takes the first text that ends in day=".
    xml += "      <FORECAST day=\"" + TwoDigits(p.Date.Day) + "\" month=\"" +
           TwoDigits(p.Date.Month) + "\" year=\"" + n(p.Date.Year) + "\" hour=\"" +
           TwoDigits(p.Hour) + "\" tod=\"" + n(p.Tod) + "\" weekday=\"" + n(FeedWeekday(p.Date)) +
           "\">\n";
    xml += "        <PHENOMENA cloudiness=\"" + n(p.Cloudiness) + "\" precipitation=\"" +
           n(p.Precipitation) + "\"/>\n";
    xml +=
        "        <PRESSURE max=\"" + n(p.PressureMax) + "\" min=\"" + n(p.PressureMin) + "\"/>\n";
    xml += "        <TEMPERATURE max=\"" + n(p.TemperatureMax) + "\" min=\"" + n(p.TemperatureMin) +
           "\"/>\n";
    xml += "        <WIND min=\"" + n(p.WindMin) + "\" max=\"" + n(p.WindMax) + "\" direction=\"" +
           n(p.WindDirection) + "\"/>\n";
    xml += "        <RELWET max=\"" + n(p.HumidityMax) + "\" min=\"" + n(p.HumidityMin) + "\"/>\n";
    if (p.HasHeat) { // the plug-in never reads it; a provider without it leaves it out
        xml += "        <HEAT min=\"" + n(p.HeatMin) + "\" max=\"" + n(p.HeatMax) + "\"/>\n";
    }
    // Either value is enough for the element, and a missing one leaves out its attribute, so
    // absent data is not shown as zero.
    if (p.PrecipitationSum || p.PrecipitationProbability) {
        xml += "        <PRECIPITATION";
        if (p.PrecipitationSum) {
            xml += " amount=\"" + Fixed(*p.PrecipitationSum, 1) + "\"";
        }
        if (p.PrecipitationProbability) {
            xml += " probability=\"" + n(*p.PrecipitationProbability) + "\"";
        }
        xml += " unit=\"mm\"/>\n";
    }
    xml += "      </FORECAST>\n";
    return xml;
}

} // namespace

BuiltFeed BuildFeed(const HourlyForecast& forecast, const std::string& townName,
                    FeedLanguage language, std::int64_t now) {
    // Done before any text is written; the reason for a failure is passed on unchanged.
    const Periods periods = SummarisePeriods(forecast, now);
    if (!periods) {
        return base::Fail(periods.Error());
    }
    std::string xml;
    xml += std::string("<?xml version=\"1.0\" encoding=\"") + FeedEncoding(language) + "\"?>\n";
    xml += "<NIMBORA version=\"1.0\">\n";
    xml += "  <REPORT type=\"forecast\" generated=\"" + UtcStamp(now) +
           "\" periods=\"4\" units=\"metric\">\n";
    xml += "    <SOURCE name=\"" + text::EscapeXmlAttribute(forecast.Provider) + "\" url=\"" +
           text::EscapeXmlAttribute(forecast.ProviderUrl) + "\" fetched=\"" +
           UtcStamp(forecast.FetchedAt) + "\"/>\n";
    // The order matters: the name is first turned into the build's bytes and then URL-encoded, so
    // the escapes stand for code-page bytes where the page was chosen. Encoding the UTF-8 directly
    // would give the plug-in other bytes.
    xml += "    <TOWN index=\"" + std::to_string(forecast.Town.Id) + "\" sname=\"" +
           text::UrlEncode(NameBytesForBuild(townName, language), text::Blank::Plus) +
           "\" latitude=\"" + Fixed(forecast.Town.Latitude, 2) + "\" longitude=\"" +
           Fixed(forecast.Town.Longitude, 2) + "\">\n";
    for (const PeriodSummary& period : periods.Value()) {
        xml += Forecast(period);
    }
    xml += "    </TOWN>\n  </REPORT>\n</NIMBORA>\n";
    return xml;
}

} // namespace nimbora::feeds
