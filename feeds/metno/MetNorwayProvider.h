#pragma once
// MET Norway's locationforecast as the service's weather provider: the forecast from
// api.met.no (its terms ask for a User-Agent that names us, which HttpFetch sends), towns
// and the search from Open-Meteo's geocoding. Constants only after construction: any
// thread may call it, several at once.

#include "feeds/openmeteo/OpenMeteoProvider.h"

namespace nimbora::feeds {

class MetNorwayProvider : public WeatherProvider {
public:
    // forecastBase replaces "https://api.met.no"; geocoding answers towns.
    MetNorwayProvider(std::string forecastBase, OpenMeteoAddresses geocoding,
                      FetchLimits limits = {});

    ProviderAnswer<TownInfo> ResolveTown(std::int64_t id, const std::string& language) override;
    ProviderAnswer<HourlyForecast> Forecast(const TownInfo& town) override;
    // With If-Modified-Since of the held forecast; a 304 renews the held one.
    ProviderAnswer<HourlyForecast> Refresh(const TownInfo& town,
                                           const HourlyForecast& held) override;
    ProviderAnswer<std::vector<TownInfo>> Search(const std::string& name,
                                                 const std::string& language, int count) override;

    std::string ForecastUrl(const TownInfo& town) const;

private:
    ProviderAnswer<HourlyForecast> Fetch(const TownInfo& town, const HourlyForecast* held);

    std::string forecastBase_;
    OpenMeteoProvider towns_;
    FetchLimits limits_;
    ProviderPause pause_; // MET Norway's own, apart from the geocoding's
};

} // namespace nimbora::feeds
