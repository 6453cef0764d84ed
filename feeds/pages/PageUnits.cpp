/*
 * Picks the units for a page and turns the forecast's numbers into them. The query is asked first;
 * when it yields no units, the region found in the Accept-Language header decides. Temperatures
 * and wind are converted in a copy of the forecast, while a pressure is converted only when it is
 * written as text. Nothing is kept between calls.
 */
#include "feeds/pages/PageUnits.h"

#include "base/text/WantedLanguage.h"

#include "feeds/pages/WeatherSpan.h"
#include "forecast/RegionUnits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace nimbora::feeds {
namespace {

// Longer than any units text: such a query is not ours and is not read further.
constexpr std::size_t kMaxQueryBytes = 256;

// The "units" value of a query, its commas possibly written "%2C".
std::optional<TUnits> UnitsOfQuery(std::string_view query) {
    if (query.size() > kMaxQueryBytes) {
        return std::nullopt;
    }
    while (!query.empty()) {
        // Without a further "&" amp is npos, and substr(0, npos) takes all that is left. The test
        // below is needed because npos + 1 wraps to 0: the query would never get shorter and the
        // loop would not end.
        const std::size_t amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (!item.starts_with("units=")) {
            continue;
        }
        std::string value;
        // Only the escaped comma is decoded, so "f%2Cmph%2Cinhg" becomes "f,mph,inhg"; other
        // characters and escapes are copied as they stand.
        for (std::string_view rest = item.substr(6); !rest.empty();) {
            if (rest.starts_with("%2C") || rest.starts_with("%2c")) {
                value += ',';
                rest.remove_prefix(3);
            } else {
                value += rest.front();
                rest.remove_prefix(1);
            }
        }
        // The first "units=" item decides, whatever comes of it; a later one is not tried.
        return ParseUnitsQueryText(value);
    }
    return std::nullopt;
}

// A region subtag of two letters, upper case; empty for anything else.
std::string RegionSubtag(std::string_view subtag) {
    std::string region;
    for (const char c : subtag) {
        if (c >= 'a' && c <= 'z') {
            region += static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            region += c;
        } else {
            // A digit ends the check, so a numeric region such as "419" counts as none. A script
            // such as "Hant" passes the letters but fails the length test below.
            return {};
        }
    }
    return region.size() == 2 ? region : std::string();
}

} // namespace

std::string RegionOfAcceptLanguage(std::string_view header) {
    // "en-US", "zh-Hant-TW": the first subtag of two letters after the language.
    const std::string_view tag = text::MostWantedLanguage(header);
    std::string region;
    // For a tag without a hyphen the minimum gives tag.size() and so an empty rest; substr(npos)
    // would throw.
    std::string_view rest = tag.substr(std::min(tag.find('-'), tag.size()));
    // At the top of each round rest is empty or starts with a hyphen. "zh-Hant-TW" goes in as
    // "-Hant-TW", leaves "-TW" after the first round and gives "TW" in the second.
    while (rest.size() > 1 && region.empty()) {
        rest.remove_prefix(1);
        const std::string_view subtag = rest.substr(0, rest.find('-'));
        rest.remove_prefix(subtag.size());
        region = RegionSubtag(subtag);
    }
    return region;
}

TUnits UnitsOfPageRequest(std::string_view query, std::string_view acceptLanguage) {
    if (const std::optional<TUnits> asked = UnitsOfQuery(query)) {
        return *asked;
    }
    return UnitsForRegion(RegionOfAcceptLanguage(acceptLanguage));
}

HourlyForecast ForecastInUnits(const HourlyForecast& forecast, const TUnits& units) {
    HourlyForecast converted = forecast;
    // The factor 1 stands for metres per second, the unit of the feed. A wind of 10 m/s becomes 36
    // km/h, 22.4 mph or 19.4 knots.
    double windFactor = 1;
    switch (units.Wind) {
    case WindUnit::KilometresPerHour:
        windFactor = 3.6;
        break;
    case WindUnit::MilesPerHour:
        windFactor = 2.23694;
        break;
    case WindUnit::Knots:
        windFactor = 1.94384;
        break;
    case WindUnit::MetresPerSecond:
        break;
    }
    // Takes the optional by reference to change it in place; a missing value stays missing. The
    // product is formed first, in double: 20 gives 180, 36, then 68.
    const auto fahrenheit = [](std::optional<double>& celsius) {
        if (celsius) {
            *celsius = *celsius * 9 / 5 + 32;
        }
    };
    for (HourlySample& hour : converted.Hours) {
        if (units.Temp == TempUnit::Fahrenheit) {
            fahrenheit(hour.Temperature);
            fahrenheit(hour.ApparentTemperature);
        }
        if (hour.WindSpeed) {
            *hour.WindSpeed *= windFactor;
        }
    }
    return converted;
}

std::string PressureInUnit(double hpa, PressureUnit unit) {
    switch (unit) {
    case PressureUnit::Hectopascals:
        return std::to_string(std::llround(hpa));
    case PressureUnit::InchesOfMercury: {
        char text[32];
        // An inch is 25.4 mm, so 1013.25 hPa, about 760 mm, is written "29.92".
        std::snprintf(text, sizeof text, "%.2f", hpa * kMillimetresOfMercuryPerHpa / 25.4);
        return text;
    }
    case PressureUnit::MillimetresOfMercury:
        break;
    }
    return std::to_string(std::llround(hpa * kMillimetresOfMercuryPerHpa));
}

} // namespace nimbora::feeds
