/*
 * Picks units by comparing the normalised country code with fixed lists; the first list that
 * matches decides, and the last return covers the remaining codes.
 */
#include "forecast/RegionUnits.h"

#include "base/text/LocaleCountry.h"

#include <algorithm>

namespace nimbora {
namespace {

bool IsOneOf(const std::string& region, std::initializer_list<std::string_view> regions) {
    return std::find(regions.begin(), regions.end(), region) != regions.end();
}

} // namespace

TUnits UnitsForRegion(std::string_view region) {
    const std::string code = text::CountryCode(region);
    // Without the empty test, a region that gives no country would fall through to °C, km/h and
    // hPa.
    if (code.empty() ||
        IsOneOf(code, {"RU", "BY", "KZ", "KG", "TJ", "UZ", "AM", "AZ", "MD", "TM"})) {
        return TUnits{};
    }
    if (IsOneOf(code, {"US", "LR", "MM"})) {
        return TUnits{TempUnit::Fahrenheit, WindUnit::MilesPerHour, PressureUnit::InchesOfMercury};
    }
    if (code == "GB") {
        return TUnits{TempUnit::Celsius, WindUnit::MilesPerHour, PressureUnit::Hectopascals};
    }
    return TUnits{TempUnit::Celsius, WindUnit::KilometresPerHour, PressureUnit::Hectopascals};
}

} // namespace nimbora
