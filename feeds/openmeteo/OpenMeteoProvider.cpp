/*
 * Builds the request addresses for forecasts, town lookups and searches, fetches them and turns
 * the answers into model values or provider failures. Every public call takes the same path: an
 * address builder, then Fetch, then Unusable, and last a reader from OpenMeteoAnswers.h, which
 * therefore sees only the body of a 200 answer. The calls share pause_, which Fetch asks before
 * each request and informs after it, so a wait noted in one call also holds back the others.
 */
#include "feeds/openmeteo/OpenMeteoProvider.h"

#include "base/text/UrlText.h"
#include "feeds/openmeteo/OpenMeteoAnswers.h"

#include <algorithm>
#include <charconv>
#include <chrono>

namespace nimbora::feeds {
namespace {

// std::to_chars ignores the locale, so the decimal mark is a point whatever the process has set:
// 55.75222 becomes "55.7522". A longitude takes at most nine characters ("-180.0000"), well within
// the buffer. No terminator is written, hence the end pointer.
std::string Coordinate(double value) {
    char buffer[32];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    return std::string(buffer, end.ptr);
}

// Two lower-case letters, as the geocoding API takes them; anything else is English.
std::string Language(const std::string& language) {
    // The size test comes first so that both indexes exist, and the casts keep std::islower from
    // getting a negative char, which is undefined. "ru" passes; "RU" and "pt-BR" become "en".
    if (language.size() == 2 && std::islower(static_cast<unsigned char>(language[0])) &&
        std::islower(static_cast<unsigned char>(language[1]))) {
        return language;
    }
    return "en";
}

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A fetch that did not bring a 200 answer, as a provider answer; nothing when it did.
template <typename T>
std::optional<ProviderAnswer<T>> Unusable(const FetchResult& fetched, const char* what) {
    // A failed fetch holds no value, so this test must precede any use of Value(). A timeout keeps
    // its own status; every other kind of failure becomes Failed.
    if (!fetched) {
        return base::Fail(fetched.Kind() == FetchFailure::TimedOut ? ProviderStatus::TimedOut
                                                                   : ProviderStatus::Failed,
                          std::string("the provider's ") + what + ": " + fetched.Error());
    }
    if (fetched.Value().Status != 200) {
        // The body of an error answer may carry no reason; the message then ends at the status, as
        // in "HTTP 500", without empty parentheses.
        std::string reason = ErrorReason(fetched.Value().Body);
        return base::Fail(ProviderStatus::Failed, std::string("the provider's ") + what +
                                                      ": HTTP " +
                                                      std::to_string(fetched.Value().Status) +
                                                      (reason.empty() ? "" : " (" + reason + ")"));
    }
    return std::nullopt;
}

} // namespace

OpenMeteoAddresses OpenMeteoAddresses::At(const std::string& apiBase) {
    std::string base = apiBase;
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return {base, base};
}

OpenMeteoProvider::OpenMeteoProvider(OpenMeteoAddresses addresses, FetchLimits limits)
    : addresses_(std::move(addresses)), limits_(limits) {}

std::string OpenMeteoProvider::ForecastUrl(const TownInfo& town) const {
    // Times are asked for as Unix seconds because ReadForecastAnswer expects that form. A town
    // without a time zone sends "auto", which leaves the API to pick the zone from the
    // coordinates.
    return addresses_.Forecast + "/v1/forecast?latitude=" + Coordinate(town.Latitude) +
           "&longitude=" + Coordinate(town.Longitude) + "&hourly=" + kOpenMeteoHourly +
           "&wind_speed_unit=ms&timeformat=unixtime&timezone=" +
           text::UrlEncode(town.TimeZone.empty() ? "auto" : town.TimeZone, text::Blank::Escaped,
                           "/") +
           "&forecast_days=" + std::to_string(kOpenMeteoForecastDays);
}

std::string OpenMeteoProvider::TownUrl(std::int64_t id, const std::string& language) const {
    return addresses_.Geocoding + "/v1/get?id=" + std::to_string(id) +
           "&language=" + Language(language);
}

std::string OpenMeteoProvider::SearchUrl(const std::string& name, const std::string& language,
                                         int count) const {
    return addresses_.Geocoding +
           "/v1/search?name=" + text::UrlEncode(name, text::Blank::Escaped, "/") +
           "&count=" + std::to_string(count) + "&language=" + Language(language) + "&format=json";
}

FetchResult OpenMeteoProvider::Fetch(const std::string& url, const FetchLimits& limits) {
    const std::int64_t now = Now();
    // While a wait is in force no request goes out. The waiting text becomes the error of a Failed
    // fetch, which Unusable passes on like any other failure.
    if (std::string waiting = pause_.Waiting(now); !waiting.empty()) {
        return base::Fail(FetchFailure::Failed, std::move(waiting));
    }
    FetchResult fetched = HttpFetch(url, limits);
    // Note gets failed fetches as well as answers, with the time taken before the request, the
    // same instant that Waiting was asked about.
    pause_.Note(fetched, now);
    return fetched;
}

ProviderAnswer<TownInfo> OpenMeteoProvider::ResolveTown(std::int64_t id,
                                                        const std::string& language) {
    const FetchResult fetched = Fetch(TownUrl(id, language), limits_);
    // An id that the geocoding does not hold is refused: 404, or 400 with its error record
    // (the request is well-formed, so the refusal concerns the id).
    if (fetched &&
        (fetched.Value().Status == 404 ||
         (fetched.Value().Status == 400 && !ErrorReason(fetched.Value().Body).empty()))) {
        // This must run before Unusable, which would report the same answers as Failed. Unknown
        // says that the id does not exist, while a 400 without a reason falls through and stays an
        // ordinary failure.
        return base::Fail(ProviderStatus::Unknown, "no town " + std::to_string(id));
    }
    if (auto bad = Unusable<TownInfo>(fetched, "town")) {
        return *bad;
    }
    return ReadTownAnswer(fetched.Value().Body, id);
}

ProviderAnswer<HourlyForecast> OpenMeteoProvider::Forecast(const TownInfo& town) {
    const FetchResult fetched = Fetch(ForecastUrl(town), limits_);
    if (auto bad = Unusable<HourlyForecast>(fetched, "forecast")) {
        return *bad;
    }
    // The clock is read again here, so the forecast's fetch time is when the answer was in hand,
    // not when the request began.
    return ReadForecastAnswer(fetched.Value().Body, town, Now());
}

ProviderAnswer<std::vector<TownInfo>>
OpenMeteoProvider::Search(const std::string& name, const std::string& language, int count) {
    // A person waits on a search as they type: it is bounded to about a second.
    FetchLimits limits = limits_;
    // The bound only ever tightens the configured limit: 10 s becomes 1.5 s, while 1 s stays 1 s.
    // The change is made on a copy, so other calls keep limits_.
    limits.Total = std::min(limits.Total, kOpenMeteoSearchTotal);
    // Depends on the total already reduced above: with a total of 1.5 s, a connect limit of 5 s
    // also drops to 1.5 s.
    limits.Connect = std::min(limits.Connect, limits.Total);
    const FetchResult fetched = Fetch(SearchUrl(name, language, count), limits);
    if (auto bad = Unusable<std::vector<TownInfo>>(fetched, "search")) {
        return *bad;
    }
    return ReadSearchAnswer(fetched.Value().Body);
}

} // namespace nimbora::feeds
