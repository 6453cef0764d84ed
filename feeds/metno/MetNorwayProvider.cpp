/*
 * Fetches forecasts from MET Norway and passes town lookups and searches on to the Open-Meteo
 * client. Forecast and Refresh both end in Fetch, which asks pause_ first, sends the request,
 * notes the answer in pause_ and then either renews the held forecast or has ReadLocationforecast
 * read a new one. ExpiresAt and LastModified are filled here, as they come from the headers and
 * not from the body.
 */
#include "feeds/metno/MetNorwayProvider.h"

#include "feeds/http/HttpDate.h"
#include "feeds/metno/MetNorwayAnswers.h"

#include <algorithm>
#include <charconv>
#include <chrono>

namespace nimbora::feeds {
namespace {

// MET Norway asks for at most four decimals.
std::string Coordinate(double value) {
    // A coordinate within 180 degrees takes at most nine characters in this form ("-179.1235").
    // to_chars ignores the locale, so the decimal mark is always a point.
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
    // ForecastUrl adds a path that starts with a slash, so trailing ones are dropped here to avoid
    // a double slash.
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
    // Null means that no forecast is held, so the request goes out without a condition.
    return Fetch(town, nullptr);
}

ProviderAnswer<HourlyForecast> MetNorwayProvider::Refresh(const TownInfo& town,
                                                          const HourlyForecast& held) {
    return Fetch(town, &held);
}

ProviderAnswer<HourlyForecast> MetNorwayProvider::Fetch(const TownInfo& town,
                                                        const HourlyForecast* held) {
    using Answer = ProviderAnswer<HourlyForecast>;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // During a pause the call fails here, before any request is made.
    if (const std::string waiting = pause_.Waiting(now); !waiting.empty()) {
        return base::Fail(ProviderStatus::Failed, "the provider's forecast: " + waiting);
    }
    // The terms ask for conditional requests: an unchanged forecast costs a 304.
    std::vector<std::string> headers;
    // A held forecast without a validator is asked for afresh, with no condition.
    if (held != nullptr && !held->LastModified.empty()) {
        headers.push_back("If-Modified-Since: " + held->LastModified);
    }
    const FetchResult fetched = HttpFetch(ForecastUrl(town), limits_, headers);
    // Noted before any return below, so that a 429 or 503 starts the pause although it ends as an
    // error. The pause counts from now, taken before the request went out.
    pause_.Note(fetched, now);
    if (!fetched) {
        return base::Fail(fetched.Kind() == FetchFailure::TimedOut ? ProviderStatus::TimedOut
                                                                   : ProviderStatus::Failed,
                          "the provider's forecast: " + fetched.Error());
    }
    const FetchAnswer& came = fetched.Value();
    // Expires says when to ask again (the terms ask for no call before); a day at most.
    const auto expires = [&]() -> std::int64_t {
        const std::optional<std::int64_t> at =
            came.Expires ? ReadHttpDate(*came.Expires) : std::nullopt;
        // An Expires three days ahead is cut to now + 86400; a missing or unreadable one gives 0,
        // the model's mark for no time named.
        return at ? std::min(*at, now + 86400) : 0;
    };
    // A 304 counts only when the condition was sent, which also means that held is not null.
    // Otherwise it falls through to the status error below.
    if (came.Status == 304 && !headers.empty()) {
        // The copy keeps the held hours and validator, so the next refresh can be conditional
        // again. Only the town and the two times are replaced.
        HourlyForecast renewed = *held;
        renewed.Town = town;
        renewed.FetchedAt = now;
        renewed.ExpiresAt = expires();
        return renewed;
    }
    if (came.Status != 200 && came.Status != 203) { // 203: the product is deprecated
        return base::Fail(ProviderStatus::Failed,
                          "the provider's forecast: HTTP " + std::to_string(came.Status));
    }
    Answer answer = ReadLocationforecast(came.Body, town, now);
    if (answer) {
        // MET Norway's times are UTC; local time comes from the town's zone.
        answer.Value().UtcOffsetSeconds = 0;
        answer.Value().ExpiresAt = expires();
        // Kept only when it reads as a date, because Refresh sends this text back unchanged in a
        // request header.
        if (came.LastModified && ReadHttpDate(*came.LastModified)) {
            answer.Value().LastModified = *came.LastModified;
        }
    }
    return answer;
}

} // namespace nimbora::feeds
