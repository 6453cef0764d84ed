#pragma once
// A stand-in for the weather providers on 127.0.0.1: Open-Meteo's forecast API (/v1/forecast,
// hourly, timeformat=unixtime) and geocoding API (/v1/get, /v1/search), and MET Norway's
// locationforecast (/weatherapi/locationforecast/2.0/compact), in their documented JSON shape, for
// the towns a test adds, with switches for the ways a provider fails. Point the service at it with
// --api-base Base(). Threads: the server answers on its own threads; every method may be called
// from any thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nimbora::test {

// One hour of weather; an empty value is sent as null.
struct FakeHour {
    std::optional<double> Temperature, Apparent, Pressure, WindSpeed, WindDirection, Humidity,
        CloudCover, Precipitation, Probability;
    std::optional<int> Code;
};

struct FakeTown {
    std::int64_t Id = 0;
    std::map<std::string, std::string> Names; // language ("en", "ru") -> name
    std::string Region, Country;
    double Latitude = 0, Longitude = 0;
    std::string TimeZone;
    std::int32_t UtcOffset = 0; // the answer's utc_offset_seconds
    // The hours answered: first hour (seconds since 1970 UTC; 0: 30 hours before now,
    // rounded down to the hour), how many, and the weather of each.
    std::int64_t FirstHour = 0;
    int Hours = 24 * 9;
    std::function<FakeHour(std::int64_t time)> Weather; // empty: a mild, dry default
};

class FakeWeatherProvider {
public:
    // How forecast or geocoding answers fail from now on.
    enum class Failure {
        None,
        ServerError,  // HTTP 500 with the error record
        Malformed,    // 200 with text that is not JSON
        Truncated,    // 200, the JSON cut in the middle (declared length fits the cut)
        Oversized,    // 200, endless chunks of JSON-looking bytes until the client gives up
        MissingArray, // 200, the hourly arrays lack "cloud_cover"
        TooFewHours,  // 200, ten hours only
        Slow,         // the right answer after Delay()
        Silent,       // headers sent, then nothing until the client gives up
        Redirect,     // 302 to /local-admin?do=1 of the fake itself, which records a visit
        Busy,         // 429 with Retry-After: 120
    };
    // How the geocoding answers an id it does not hold (as the real one does, in turn).
    enum class UnknownTown {
        ErrorRecord, // 400 with {"error":true,"reason":"..."}
        NotFound,    // 404
        NoId,        // 200 with a record that has no id
    };

    FakeWeatherProvider(); // listens on an ephemeral port of 127.0.0.1
    ~FakeWeatherProvider();
    FakeWeatherProvider(const FakeWeatherProvider&) = delete;
    FakeWeatherProvider& operator=(const FakeWeatherProvider&) = delete;

    int Port() const;
    std::string Base() const; // "http://127.0.0.1:PORT"

    void AddTown(FakeTown town);
    void FailForecasts(Failure failure);
    void FailGeocoding(Failure failure);
    void AnswerUnknownTowns(UnknownTown how);
    // MET Norway's answers carry Expires this long after now (none when not set); they always
    // carry one Last-Modified, and a request with it as If-Modified-Since gets 304.
    void SetMetExpires(std::chrono::seconds fromNow);
    int ConditionalRequests() const; // 304s answered
    // How long every forecast answer waits before it is sent (and Slow's delay).
    void SetDelay(std::chrono::milliseconds delay);

    int ForecastRequests() const;
    int GeocodingRequests() const;
    // The request targets (path and query), oldest first, and their User-Agent headers.
    std::vector<std::string> Targets() const;
    std::vector<std::string> UserAgents() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace nimbora::test
