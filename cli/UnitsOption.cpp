/*
 * Turns the --units text into a TUnits, or derives a default from the locale's country.
 */
#include "cli/UnitsOption.h"

#include "base/text/LocaleCountry.h"
#include "forecast/RegionUnits.h"

namespace nimbora {

std::optional<TUnits> ParseUnitsOption(std::string_view text) {
    // Matched exactly, case included: "Metric" is left to ParseUnitsQueryText.
    if (text == "metric") {
        return TUnits{TempUnit::Celsius, WindUnit::KilometresPerHour, PressureUnit::Hectopascals};
    }
    if (text == "imperial") {
        return TUnits{TempUnit::Fahrenheit, WindUnit::MilesPerHour, PressureUnit::InchesOfMercury};
    }
    return ParseUnitsQueryText(text);
}

TUnits LocaleUnits() {
    return UnitsForRegion(text::MeasurementCountry());
}

} // namespace nimbora
