#include "feeds/metno/MetNorwayProvider.h"

#include "feeds/metno/MetNorwayAnswers.h"

#include <charconv>
#include <chrono>

namespace nimbora::feeds {
namespace {

// MET Norway asks for at most four decimals.
std::string Coordinate(double value) {
    char buffer[32];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    return std::string(buffer, end.ptr);
}

} // namespace

MetNorwayProvider::MetNorwayProvider(std::string forecastBase, OpenMeteoAddresses geocoding,
                                     FetchLimits limits)
    : forecastBase_(std::move(forecastBase)), towns_(std::move(geocoding), limits),
      limits_(limits) {
    while (!forecastBase_.empty() && forecastBase_.back() == '/') {
        forecastBase_.pop_back();
    }
}

std::string MetNorwayProvider::ForecastUrl(const TownInfo& town) const {
    return forecastBase_ +
           "/weatherapi/locationforecast/2.0/compact?lat=" + Coordinate(town.Latitude) +
           "&lon=" + Coordinate(town.Longitude);
}

ProviderAnswer<TownInfo> MetNorwayProvider::ResolveTown(std::int64_t id,
                                                        const std::string& language) {
    return towns_.ResolveTown(id, language);
}

ProviderAnswer<std::vector<TownInfo>>
MetNorwayProvider::Search(const std::string& name, const std::string& language, int count) {
    return towns_.Search(name, language, count);
}

ProviderAnswer<HourlyForecast> MetNorwayProvider::Forecast(const TownInfo& town) {
    using Answer = ProviderAnswer<HourlyForecast>;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    if (const std::string waiting = pause_.Waiting(now); !waiting.empty()) {
        return Answer::Bad(ProviderStatus::Failed, "the provider's forecast: " + waiting);
    }
    const FetchResult fetched = HttpFetch(ForecastUrl(town), limits_);
    pause_.Note(fetched, now);
    if (fetched.Result == FetchResult::Outcome::TimedOut) {
        return Answer::Bad(ProviderStatus::TimedOut, "the provider's forecast: " + fetched.Error);
    }
    if (fetched.Result != FetchResult::Outcome::Ok) {
        return Answer::Bad(ProviderStatus::Failed, "the provider's forecast: " + fetched.Error);
    }
    if (fetched.Status != 200 && fetched.Status != 203) { // 203: the product is deprecated
        return Answer::Bad(ProviderStatus::Failed,
                           "the provider's forecast: HTTP " + std::to_string(fetched.Status));
    }
    Answer answer = ReadLocationforecast(fetched.Body, town, now);
    if (answer.Value) {
        // MET Norway's times are UTC; local time comes from the town's zone.
        answer.Value->UtcOffsetSeconds = 0;
    }
    return answer;
}

} // namespace nimbora::feeds
