#include "forecast/FormatForecast.h"

#include "base/text/UrlText.h"
#include "forecast/sparfunc.h"
#include "lang/NameTables.h"
#include "lang/UnitLabels.h"

#include <charconv>
#include <cstdint>

namespace nimbora {
namespace {

// A number in decimal without leading zeros, "-" when negative.
class Number {
public:
    explicit Number(std::int64_t value) {
        end_ = std::to_chars(text_, text_ + sizeof text_, value).ptr;
    }
    std::string_view View() const { return {text_, static_cast<std::size_t>(end_ - text_)}; }

private:
    char text_[24];
    char* end_;
};

// The table entry, or the field's own number when the index lies outside the table, so a
// missing value reads -1 as missing numbers do.
template <std::size_t N>
void ReplaceName(std::string& text, std::string_view placeholder, const char* const (&table)[N],
                 std::int64_t index, std::int64_t shown) {
    const std::size_t at = text.find(placeholder);
    if (at == std::string::npos) {
        return;
    }
    if (index >= 0 && index < static_cast<std::int64_t>(N)) {
        text.replace(at, placeholder.size(), table[index]);
    } else {
        text.replace(at, placeholder.size(), Number(shown).View());
    }
}

// ReplaceFirstIn with a number, formatted only when the placeholder occurs.
void ReplaceNumber(std::string& text, std::string_view placeholder, std::int64_t value) {
    if (const std::size_t at = text.find(placeholder); at != std::string::npos) {
        text.replace(at, placeholder.size(), Number(value).View());
    }
}

// The label of a unit; the feed's for a value no unit has.
template <std::size_t N, typename Unit>
const char* LabelOf(const char* const (&labels)[N], Unit unit) {
    const auto index = static_cast<std::size_t>(unit);
    return labels[index < N ? index : 0];
}

void ReplaceText(std::string& text, std::string_view placeholder, std::string_view value) {
    if (const std::size_t at = text.find(placeholder); at != std::string::npos) {
        text.replace(at, placeholder.size(), value);
    }
}

} // namespace

std::string FormatForecast(std::string_view templateText, const TForecasts& forecasts,
                           const TForecast& period, const TUnits& units) {
    // Before anything else, so a bad town name fails every call.
    if (!forecasts.TownError.empty()) {
        throw text::UrlDecodeError(forecasts.TownError);
    }
    const TForecast& p = period;

    std::string text(templateText);
    ReplaceAllIn(text, "\\n\\r", "\r");
    ReplaceNumber(text, "%day%", p.Day);
    ReplaceNumber(text, "%month%", p.Month);
    ReplaceNumber(text, "%year%", p.Year);
    ReplaceNumber(text, "%hour%", p.Hour);
    ReplaceName(text, "%weekday%", WeekdayNames, std::int64_t{p.Weekday} - 1, p.Weekday);
    ReplaceName(text, "%cl_pr%", ConditionTexts, p.Condition, p.Condition);
    ReplaceName(text, "%cloudiness%", PhenomenaNames, p.Cloudiness, p.Cloudiness);
    ReplaceName(text, "%precipitation%", PhenomenaNames, p.Precipitation, p.Precipitation);
    ReplaceText(text, "%pressure_max%", ConvertedPressureText(p.PressureMax, units.Pressure));
    ReplaceText(text, "%pressure_min%", ConvertedPressureText(p.PressureMin, units.Pressure));
    const std::int64_t temperatureMax = ConvertTemperature(p.TemperatureMax, units.Temp);
    const std::int64_t temperatureMin = ConvertTemperature(p.TemperatureMin, units.Temp);
    ReplaceNumber(text, "%temperature_max%", temperatureMax);
    ReplaceNumber(text, "%temperature_min%", temperatureMin);
    // Of the converted values, in 64 bits, so extreme values cannot overflow; the quotient
    // truncates toward zero.
    ReplaceNumber(text, "%temperature_average%", (temperatureMax + temperatureMin) / 2);
    ReplaceNumber(text, "%wind_max%", ConvertWind(p.WindMax, units.Wind));
    ReplaceNumber(text, "%wind_min%", ConvertWind(p.WindMin, units.Wind));
    ReplaceName(text, "%wind_direction%", DirectionNames, p.WindDirection, p.WindDirection);
    ReplaceNumber(text, "%relwet%", p.RelWet);
    ReplaceName(text, "%tod%", TimeOfDayNames, p.Tod, p.Tod);
    // The labels come after every number and name and before the town and the load time, so
    // the steps before run as they always did and a town name never gets a label put in.
    ReplaceAllIn(text, "%temperature_unit%", LabelOf(TemperatureUnitLabels, units.Temp));
    ReplaceAllIn(text, "%wind_unit%", LabelOf(WindUnitLabels, units.Wind));
    ReplaceAllIn(text, "%pressure_unit%", LabelOf(PressureUnitLabels, units.Pressure));
    ReplaceAllIn(text, "%town%", forecasts.ShownTown);
    if (text.find("%loaded%") != std::string::npos) {
        ReplaceAllIn(text, "%loaded%", FormatDateTime(forecasts.Loaded));
    }
    return text;
}

} // namespace nimbora
