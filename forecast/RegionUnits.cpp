#include "forecast/RegionUnits.h"

#include <algorithm>
#include <cstdlib>

namespace nimbora {
namespace {

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string UpperRegion(std::string_view region) {
    if (region.size() != 2 || !IsLetter(region[0]) || !IsLetter(region[1])) {
        return {};
    }
    std::string upper(region);
    for (char& c : upper) {
        c = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
    }
    return upper;
}

bool IsOneOf(const std::string& region, std::initializer_list<std::string_view> regions) {
    return std::find(regions.begin(), regions.end(), region) != regions.end();
}

} // namespace

TUnits UnitsForRegion(std::string_view region) {
    const std::string code = UpperRegion(region);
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

std::string RegionOfLocale(std::string_view locale) {
    const std::size_t end = locale.find_first_of(".@");
    const std::string_view name = locale.substr(0, end);
    const std::size_t underscore = name.find('_');
    if (underscore == std::string_view::npos) {
        return {};
    }
    return UpperRegion(name.substr(underscore + 1));
}

std::string LocaleRegion() {
    for (const char* variable : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return RegionOfLocale(value);
        }
    }
    return {};
}

} // namespace nimbora
