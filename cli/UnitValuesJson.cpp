#include "cli/UnitValuesJson.h"

#include "cli/Json.h"
#include "forecast/FormatForecast.h"

namespace nimbora {

std::string UnitValuesJson(const TForecast& period, const TUnits& units) {
    const struct {
        const char* Name;
        const char* Unit; // the label placeholder
    } values[] = {
        {"temperature_min", "%temperature_unit%"},
        {"temperature_max", "%temperature_unit%"},
        {"temperature_average", "%temperature_unit%"},
        {"wind_min", "%wind_unit%"},
        {"wind_max", "%wind_unit%"},
        {"pressure_min", "%pressure_unit%"},
        {"pressure_max", "%pressure_unit%"},
    };
    // Through the templates' own expansion, so the values are those a template shows. No town
    // name: nothing here can fail to decode.
    const TForecasts none;
    std::string out = "{";
    for (const auto& v : values) {
        const std::string placeholder = std::string("%") + v.Name + "%";
        out += (out.size() > 1 ? ", " : "") + JsonString(v.Name) +
               ": {\"value\": " + FormatForecast(placeholder, none, period, units) +
               ", \"unit\": " + JsonString(FormatForecast(v.Unit, none, period, units)) + "}";
    }
    return out + "}";
}

} // namespace nimbora
