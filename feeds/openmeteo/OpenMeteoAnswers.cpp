/*
 * Reads Open-Meteo's forecast, town and search answers into the service's model, and the reason
 * out of an error answer. ReadForecastAnswer sizes Hours from the time array, then fills one field
 * of all hours per column, so the times must be read first. A forecast is refused whole for any
 * flaw. ReadTown checks a single place for both ReadTownAnswer, which passes its failure on, and
 * ReadSearchAnswer, which drops the entry.
 */
#include "feeds/openmeteo/OpenMeteoAnswers.h"

#include "feeds/json/BoundedJson.h"
#include "feeds/model/PlausibleHour.h"

#include <cmath>

namespace nimbora::feeds {
namespace {

constexpr std::size_t kMinHours = 24;
// 24 * 17 = 408 hours, one day more than the API's span.
constexpr std::size_t kMaxHours = 24 * 17; // the API gives at most 16 days

ProviderAnswer<HourlyForecast> Refused(std::string why) {
    return base::Fail(ProviderStatus::Failed, "the provider's forecast " + why);
}

// Reads one hourly array into the samples; false when it is missing or malformed.
template <typename T>
bool ReadColumn(const nlohmann::json& hourly, const char* key, std::vector<HourlySample>& hours,
                std::optional<T> HourlySample::*field) {
    const auto it = hourly.find(key);
    // Index i must mean the same hour in each array, so a column of another length than the times
    // is refused.
    if (it == hourly.end() || !it->is_array() || it->size() != hours.size()) {
        return false;
    }
    for (std::size_t i = 0; i < hours.size(); ++i) {
        const nlohmann::json& value = (*it)[i];
        // A null leaves the sample's field empty and is no fault of the column.
        if (value.is_null()) {
            continue;
        }
        if (!value.is_number()) {
            return false;
        }
        const double number = value.get<double>();
        if (!std::isfinite(number)) {
            return false;
        }
        // Whole numbers only, however they are written: 61 and 61.0 pass, 61.5 does not. The range
        // is checked before the cast, since converting a double that does not fit an int is
        // undefined.
        if constexpr (std::is_same_v<T, int>) {
            if (number != std::floor(number) || number < 0 || number > 1000) {
                return false;
            }
            hours[i].*field = static_cast<int>(number);
        } else {
            hours[i].*field = number;
        }
    }
    return true;
}

// Limits text that comes from the provider: 300 characters of ASCII become the first 120 and
// "...", 123 in all.
std::string Cut(std::string text, std::size_t at = 120) {
    if (text.size() > at) {
        text.resize(at);
        text += "...";
    }
    return text;
}

} // namespace

// Names the same ten columns that ReadForecastAnswer looks up. It refuses an answer that lacks one
// of them, so the two lists must change together.
const char* const kOpenMeteoHourly =
    "temperature_2m,apparent_temperature,pressure_msl,wind_speed_10m,wind_direction_10m,"
    "relative_humidity_2m,cloud_cover,precipitation,precipitation_probability,weather_code";

ProviderAnswer<HourlyForecast> ReadForecastAnswer(std::string_view body, const TownInfo& town,
                                                  std::int64_t fetchedAt) {
    const std::optional<nlohmann::json> answer = ParseBoundedJson(body);
    if (!answer || !answer->is_object()) {
        return Refused("is not JSON");
    }
    const auto hourly = answer->find("hourly");
    if (hourly == answer->end() || !hourly->is_object()) {
        return Refused("has no hourly values");
    }
    const auto times = hourly->find("time");
    if (times == hourly->end() || !times->is_array()) {
        return Refused("has no hourly times");
    }
    // Checked before Hours is sized, so the provider's array cannot make it larger than kMaxHours.
    if (times->size() < kMinHours || times->size() > kMaxHours) {
        return Refused("has " + std::to_string(times->size()) + " hours");
    }
    HourlyForecast forecast;
    forecast.Town = town;
    forecast.Provider = "Open-Meteo (CC BY 4.0)";
    forecast.ProviderUrl = "https://open-meteo.com/";
    forecast.FetchedAt = fetchedAt;
    forecast.UtcOffsetSeconds =
        static_cast<std::int32_t>(IntegerAt(*answer, "utc_offset_seconds").value_or(0));
    // Up to 18 hours (64800 s) either way is accepted; an answer without an offset counts as 0.
    if (std::abs(forecast.UtcOffsetSeconds) > 18 * 3600) {
        return Refused("has an offset from UTC out of range");
    }
    forecast.Hours.resize(times->size());
    for (std::size_t i = 0; i < times->size(); ++i) {
        const nlohmann::json& time = (*times)[i];
        // Times must be integers in seconds; a time given as text is refused.
        if (!time.is_number_integer()) {
            return Refused("has an hour that is not a time");
        }
        forecast.Hours[i].Time = time.get<std::int64_t>();
        // A gap, a repeat or a step back refuses the whole answer, which keeps Hours ascending
        // with one sample per hour.
        if (i > 0 && forecast.Hours[i].Time != forecast.Hours[i - 1].Time + 3600) {
            return Refused("has hours that do not follow each other");
        }
    }
    // Pairs a key with the member it fills, so one loop serves all columns that hold doubles.
    struct Column {
        const char* Key;
        std::optional<double> HourlySample::*Field;
    };
    const Column columns[] = {
        {"temperature_2m", &HourlySample::Temperature},
        {"apparent_temperature", &HourlySample::ApparentTemperature},
        {"pressure_msl", &HourlySample::PressureHpa},
        {"wind_speed_10m", &HourlySample::WindSpeed},
        {"wind_direction_10m", &HourlySample::WindDirection},
        {"relative_humidity_2m", &HourlySample::Humidity},
        {"cloud_cover", &HourlySample::CloudCover},
        {"precipitation", &HourlySample::Precipitation},
        {"precipitation_probability", &HourlySample::PrecipitationProbability},
    };
    for (const Column& column : columns) {
        // A column that fails midway has already filled some hours, which does no harm because the
        // forecast is given up here.
        if (!ReadColumn(*hourly, column.Key, forecast.Hours, column.Field)) {
            return Refused(std::string("lacks a whole \"") + column.Key + "\"");
        }
    }
    // Read apart from the table because its field holds an int, which selects the whole-number
    // branch of ReadColumn.
    if (!ReadColumn(*hourly, "weather_code", forecast.Hours, &HourlySample::WeatherCode)) {
        return Refused("lacks a whole \"weather_code\"");
    }
    // Runs once all columns are in, as ImplausibleHour looks at the whole sample; one impossible
    // value refuses the forecast.
    for (const HourlySample& hour : forecast.Hours) {
        if (const std::string why = ImplausibleHour(hour); !why.empty()) {
            return Refused("has " + why);
        }
    }
    return forecast;
}

// The id, name and coordinates are required, while region, country and time zone may be missing
// and are then empty. A value of the wrong kind counts as missing, since the readers give nothing
// for it.
ProviderAnswer<TownInfo> ReadTown(const nlohmann::json& location) {
    const auto bad = [](const char* why) {
        return base::Fail(ProviderStatus::Failed, std::string("the provider's town ") + why);
    };
    TownInfo town;
    const auto id = IntegerAt(location, "id");
    const auto name = StringAt(location, "name");
    const auto latitude = NumberAt(location, "latitude");
    const auto longitude = NumberAt(location, "longitude");
    if (!id || *id <= 0) {
        return bad("has no id");
    }
    // Lengths are counted in bytes of UTF-8, so a name in Cyrillic reaches 200 after about 100
    // letters.
    if (!name || name->empty() || name->size() > 200) {
        return bad("has no name");
    }
    if (!latitude || !longitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180) {
        return bad("has no coordinates");
    }
    town.Id = *id;
    town.Name = *name;
    town.Region = StringAt(location, "admin1").value_or("");
    town.Country = StringAt(location, "country").value_or("");
    town.Latitude = *latitude;
    town.Longitude = *longitude;
    town.TimeZone = StringAt(location, "timezone").value_or("");
    // Texts that are too long refuse the town and are not shortened.
    if (town.TimeZone.size() > 64 || town.Region.size() > 200 || town.Country.size() > 200) {
        return bad("has texts out of bounds");
    }
    return town;
}

ProviderAnswer<TownInfo> ReadTownAnswer(std::string_view body, std::int64_t id) {
    const std::optional<nlohmann::json> answer = ParseBoundedJson(body);
    if (!answer || !answer->is_object()) {
        return base::Fail(ProviderStatus::Failed, "the provider's town is not JSON");
    }
    // The geocoding answers an id it does not hold with 200 and a record without an id.
    if (!answer->contains("id")) {
        return base::Fail(ProviderStatus::Unknown, "no town " + std::to_string(id));
    }
    ProviderAnswer<TownInfo> town = ReadTown(*answer);
    // Keeps a record of another place from being taken for the town that was asked for.
    if (town && town.Value().Id != id) {
        return base::Fail(ProviderStatus::Failed, "the provider answered for another town");
    }
    return town;
}

ProviderAnswer<std::vector<TownInfo>> ReadSearchAnswer(std::string_view body) {
    const std::optional<nlohmann::json> answer = ParseBoundedJson(body);
    if (!answer || !answer->is_object()) {
        return base::Fail(ProviderStatus::Failed, "the provider's search answer is not JSON");
    }
    std::vector<TownInfo> towns;
    const auto results = answer->find("results");
    // An answer without "results" is a search that found nothing: an empty list and a success.
    if (results == answer->end()) {
        return towns;
    }
    if (!results->is_array()) {
        return base::Fail(ProviderStatus::Failed, "the provider's search results are no list");
    }
    // Good entries keep the provider's order. If each one is bad, the list is empty and still a
    // success.
    for (const nlohmann::json& location : *results) {
        ProviderAnswer<TownInfo> town = ReadTown(location);
        if (town) { // a bad entry does not spoil the good ones
            towns.push_back(std::move(town).Value());
        }
    }
    return towns;
}

// Gives an empty text when the body is no JSON, is no object or has no "reason" string, so it can
// be called on any error body.
std::string ErrorReason(std::string_view body) {
    const std::optional<nlohmann::json> answer = ParseBoundedJson(body);
    if (!answer) {
        return {};
    }
    return Cut(StringAt(*answer, "reason").value_or(""));
}

} // namespace nimbora::feeds
