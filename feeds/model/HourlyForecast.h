#pragma once
// What the feed service knows of one town: where it is and the provider's hourly forecast.
// The provider clients fill it, the feed builder and the detail pages read it. Plain values:
// any thread may hold a copy; a shared one is read-only once published.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nimbora::feeds {

// A town as the geocoding service names it. Texts are UTF-8.
struct TownInfo {
    std::int64_t Id = 0; // GeoNames id
    std::string Name;    // in the language the request asked for
    std::string Region;  // first-level administrative area, may be empty
    std::string Country; // may be empty
    double Latitude = 0;
    double Longitude = 0;
    std::string TimeZone; // IANA name, "Europe/Moscow"
};

// One hour of the provider's forecast. A value the provider left out (null) is empty.
struct HourlySample {
    std::int64_t Time = 0;                     // start of the hour, seconds since 1970-01-01 UTC
    std::optional<double> Temperature;         // °C, 2 m
    std::optional<double> ApparentTemperature; // °C
    std::optional<double> PressureHpa;         // mean sea level
    std::optional<double> WindSpeed;           // m/s, 10 m
    std::optional<double> WindDirection;       // degrees, where the wind comes from
    std::optional<double> Humidity;            // relative, %
    std::optional<double> CloudCover;          // %
    std::optional<double> Precipitation;       // mm in the hour
    std::optional<double> PrecipitationProbability; // %
    std::optional<int> WeatherCode;                 // WMO code
};

struct HourlyForecast {
    TownInfo Town;
    std::string Provider;       // credit line, "Open-Meteo (CC BY 4.0)"
    std::string ProviderUrl;    // "https://open-meteo.com/"
    std::int64_t FetchedAt = 0; // when the provider answered, seconds since 1970 UTC
    // Until when the provider asks not to be asked again (its Expires), 0 when it names no
    // time; and its validator of the answer (Last-Modified) for a conditional request.
    std::int64_t ExpiresAt = 0;
    std::string LastModified;
    // The town's offset from UTC when the provider answered: local time where the time-zone
    // database does not know Town.TimeZone.
    std::int32_t UtcOffsetSeconds = 0;
    std::vector<HourlySample> Hours; // ascending, one per hour
};

} // namespace nimbora::feeds
