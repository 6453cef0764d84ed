/*
 * Builds feed text by string concatenation: Attr writes one attribute, ForecastElement joins a
 * period's attributes and children, TownElement encloses the periods and can pad them, and Wrap
 * adds the XML declaration and the FEED root. A caller changes fields of a PeriodFields and passes
 * the results inside out, ending with Wrap when the surrounding document matters.
 */
#pragma once
// Small feed texts for the reader tests.

#include <string>
#include <string_view>

namespace nimbora::test {

struct PeriodFields {
    int Day = 18, Month = 12, Year = 2026, Hour = 15, Tod = 2, Weekday = 6;
    int Cloudiness = 2, Precipitation = 10, Rpower = 0, Spower = 1;
    int PressureMax = 745, PressureMin = 743, TemperatureMax = -2, TemperatureMin = -4;
    int WindMin = 3, WindMax = 5, WindDirection = 7, RelWet = 86;
};

// The leading blank lets calls be chained straight after an element name.
inline std::string Attr(std::string_view name, int value) {
    return " " + std::string(name) + "=\"" + std::to_string(value) + "\"";
}

// One FORECAST element with its five children, each closed by "/>".
inline std::string ForecastElement(const PeriodFields& p) {
    return "<FORECAST" + Attr("day", p.Day) + Attr("month", p.Month) + Attr("year", p.Year) +
           Attr("hour", p.Hour) + Attr("tod", p.Tod) + Attr("weekday", p.Weekday) + ">" +
           "<PHENOMENA" + Attr("cloudiness", p.Cloudiness) +
           Attr("precipitation", p.Precipitation) + Attr("rpower", p.Rpower) +
           Attr("spower", p.Spower) + "/>" + "<PRESSURE" + Attr("max", p.PressureMax) +
           Attr("min", p.PressureMin) + "/>" + "<TEMPERATURE" + Attr("max", p.TemperatureMax) +
           Attr("min", p.TemperatureMin) + "/>" + "<WIND" + Attr("min", p.WindMin) +
           Attr("max", p.WindMax) + Attr("direction", p.WindDirection) + "/>" + "<RELWET" +
           Attr("max", p.RelWet) + "/>" + "</FORECAST>";
}

// A TOWN element of exactly length characters (when body leaves room), padded with an
// element the reader never looks at.
inline std::string TownElement(std::string_view openAttrs, const std::string& body,
                               std::size_t length = 0) {
    const std::string open = "<TOWN" + std::string(openAttrs) + ">";
    const std::string close = "</TOWN>";
    std::string element = open + body + close;
    if (length > element.size()) {
        const std::size_t room = length - element.size();
        // The tags of the padding element take 5 + 3 = 8 characters, so room 8 gives no dots and
        // room 10 gives two. Below 8 the element does not fit and blanks fill the gap, which keeps
        // the total exact either way.
        const std::string pad =
            room >= 8 ? "<PAD>" + std::string(room - 8, '.') + "</>" : std::string(room, ' ');
        element = open + body + pad + close;
    }
    return element;
}

inline std::string Wrap(const std::string& town) {
    return "<?xml version=\"1.0\"?>\n<FEED>" + town + "</FEED>\n";
}

} // namespace nimbora::test
