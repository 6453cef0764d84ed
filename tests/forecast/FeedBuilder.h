#pragma once
// Small feed texts for the reader tests.

#include <string>
#include <string_view>

namespace nimbora::test {

struct PeriodFields {
    int day = 18, month = 12, year = 2026, hour = 15, tod = 2, weekday = 6;
    int cloudiness = 2, precipitation = 10, rpower = 0, spower = 1;
    int pressureMax = 745, pressureMin = 743, temperatureMax = -2, temperatureMin = -4;
    int windMin = 3, windMax = 5, windDirection = 7, relWet = 86;
};

inline std::string Attr(std::string_view name, int value) {
    return " " + std::string(name) + "=\"" + std::to_string(value) + "\"";
}

// One FORECAST element with its five children, each closed by "/>".
inline std::string ForecastElement(const PeriodFields& p) {
    return "<FORECAST" + Attr("day", p.day) + Attr("month", p.month) + Attr("year", p.year) +
           Attr("hour", p.hour) + Attr("tod", p.tod) + Attr("weekday", p.weekday) + ">" +
           "<PHENOMENA" + Attr("cloudiness", p.cloudiness) +
           Attr("precipitation", p.precipitation) + Attr("rpower", p.rpower) +
           Attr("spower", p.spower) + "/>" + "<PRESSURE" + Attr("max", p.pressureMax) +
           Attr("min", p.pressureMin) + "/>" + "<TEMPERATURE" + Attr("max", p.temperatureMax) +
           Attr("min", p.temperatureMin) + "/>" + "<WIND" + Attr("min", p.windMin) +
           Attr("max", p.windMax) + Attr("direction", p.windDirection) + "/>" + "<RELWET" +
           Attr("max", p.relWet) + "/>" + "</FORECAST>";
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
