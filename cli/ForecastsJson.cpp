/*
 * Builds the JSON text by appending to one string from left to right, with no document tree
 * between. ForecastsJson writes the outer object and calls the helpers for the values that may be
 * null and for each period. The town is the one string value and goes through JsonString for
 * quoting; the keys are plain literals and need no escaping.
 */
#include "cli/ForecastsJson.h"

#include "cli/Json.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace nimbora {
namespace {

void AppendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) { // JSON has no such numbers
        out += "null";
        return;
    }
    // to_chars writes the shortest text that reads back as the same double, at most 24 characters,
    // and ignores the locale, so the decimal point is never a comma.
    char text[32];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// An absent index becomes null, which a script can tell from 0, the first period.
void AppendIndex(std::string& out, const std::optional<int>& index) {
    if (index) {
        out += std::to_string(*index);
    } else {
        out += "null";
    }
}

void AppendPeriod(std::string& out, const TForecast& p) {
    const struct {
        const char* Name;
        long long Value;
    } fields[] = {
        {"Day", p.Day},
        {"Month", p.Month},
        {"Year", p.Year},
        {"Hour", p.Hour},
        {"Weekday", p.Weekday},
        {"Tod", p.Tod},
        {"Cloudiness", p.Cloudiness},
        {"Precipitation", p.Precipitation},
        {"RPower", p.RPower},
        {"SPower", p.SPower},
        {"PressureMax", p.PressureMax},
        {"PressureMin", p.PressureMin},
        {"TemperatureMax", p.TemperatureMax},
        {"TemperatureMin", p.TemperatureMin},
        {"WindMax", p.WindMax},
        {"WindMin", p.WindMin},
        {"WindDirection", p.WindDirection},
        {"RelWet", p.RelWet},
        {"Icon", p.Icon},
        {"Condition", p.Condition},
    };
    out += '{';
    bool first = true;
    // The comma goes before each field but the first, so none trails, which JSON would not allow.
    for (const auto& f : fields) {
        if (!first) {
            out += ',';
        }
        first = false;
        out += '"';
        out += f.Name;
        out += "\":";
        out += std::to_string(f.Value);
    }
    out += '}';
}

} // namespace

std::string ForecastsJson(bool ok, const TForecasts& forecasts) {
    std::string out = "{\"ok\":";
    out += ok ? "true" : "false";
    out += ",\"Town\":";
    out += JsonString(forecasts.Town);
    out += ",\"DayPeriod\":";
    AppendIndex(out, forecasts.DayPeriod);
    out += ",\"NightPeriod\":";
    AppendIndex(out, forecasts.NightPeriod);
    out += ",\"Loaded\":";
    AppendNumber(out, forecasts.Loaded);
    out += ",\"Periods\":[";
    for (std::size_t i = 0; i < forecasts.Periods.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        AppendPeriod(out, forecasts.Periods[i]);
    }
    out += "]}";
    return out;
}

} // namespace nimbora
