#pragma once
// Open-Meteo as the service's weather provider: the forecast API for the hourly forecast,
// the geocoding API for towns (GeoNames ids), both over HTTPS with HttpFetch's bounds.
// Holds only constants after construction: any thread may call it, several at once.

#include "feeds/http/HttpFetch.h"
#include "feeds/http/ProviderPause.h"
#include "feeds/model/WeatherProvider.h"

#include <string>

namespace nimbora::feeds {

struct OpenMeteoAddresses {
    std::string Forecast = "https://api.open-meteo.com";
    std::string Geocoding = "https://geocoding-api.open-meteo.com";

    // Both replaced by one scheme and host ("http://127.0.0.1:8080"), for a stand-in.
    static OpenMeteoAddresses At(const std::string& apiBase);
};

// Days of hourly forecast asked for: today and the coming week.
inline constexpr int kOpenMeteoForecastDays = 8;
// The longest a town search may take, connection included.
inline constexpr std::chrono::milliseconds kOpenMeteoSearchTotal{1500};

class OpenMeteoProvider : public WeatherProvider {
public:
    explicit OpenMeteoProvider(OpenMeteoAddresses addresses = {}, FetchLimits limits = {});

    ProviderAnswer<TownInfo> ResolveTown(std::int64_t id, const std::string& language) override;
    ProviderAnswer<HourlyForecast> Forecast(const TownInfo& town) override;
    ProviderAnswer<std::vector<TownInfo>> Search(const std::string& name,
                                                 const std::string& language, int count) override;

    // The addresses asked for, for tests and the log.
    std::string ForecastUrl(const TownInfo& town) const;
    std::string TownUrl(std::int64_t id, const std::string& language) const;
    std::string SearchUrl(const std::string& name, const std::string& language, int count) const;

private:
    // HttpFetch, unless the provider asked to wait (ProviderPause.h).
    FetchResult Fetch(const std::string& url, const FetchLimits& limits);

    OpenMeteoAddresses addresses_;
    FetchLimits limits_;
    ProviderPause pause_;
};

} // namespace nimbora::feeds
