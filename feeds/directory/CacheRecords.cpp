/*
 * Turns a town or an hourly forecast into one line of JSON and back. The writers stamp a format
 * string; the readers check that string, the shape and the ranges, and give nothing on a mismatch,
 * so the caller sees a bad record as a missing one. Both kinds of record share TownJson and TownOf
 * for the town's fields. A reader is told which id it should find, and for a town which language,
 * and refuses a record that carries another. Nothing here touches the disk or shared state.
 */
#include "feeds/directory/CacheRecords.h"

#include "feeds/json/BoundedJson.h"
#include "feeds/model/PlausibleHour.h"

#include <cmath>

namespace nimbora::feeds {
namespace {

// Compared as a whole on reading: changing either string makes the existing records of that kind
// read as missing, which is the way to retire them when a layout changes.
constexpr const char* kTownFormat = "nimbora-feeds town 1";
constexpr const char* kForecastFormat = "nimbora-feeds forecast 1";
// 408 hourly rows, or 17 days; a longer list refuses the whole record.
constexpr std::size_t kMaxHours = 24 * 17;

// The keys must match those TownOf reads. The result is the body of a town's record and a nested
// object in a forecast's.
nlohmann::json TownJson(const TownInfo& town) {
    return {{"id", town.Id},
            {"name", town.Name},
            {"region", town.Region},
            {"country", town.Country},
            {"latitude", town.Latitude},
            {"longitude", town.Longitude},
            {"timezone", town.TimeZone}};
}

std::optional<TownInfo> TownOf(const nlohmann::json& json) {
    TownInfo town;
    const auto id = IntegerAt(json, "id");
    const auto name = StringAt(json, "name");
    const auto region = StringAt(json, "region");
    const auto country = StringAt(json, "country");
    const auto latitude = NumberAt(json, "latitude");
    const auto longitude = NumberAt(json, "longitude");
    const auto zone = StringAt(json, "timezone");
    // Every field must be present, but only the name must also be non-empty; an empty region,
    // country or time zone passes. The limits themselves are valid, so latitude 90 and longitude
    // -180 are accepted.
    if (!id || !name || name->empty() || !region || !country || !latitude || !longitude || !zone ||
        std::abs(*latitude) > 90 || std::abs(*longitude) > 180) {
        return std::nullopt;
    }
    town.Id = *id;
    town.Name = *name;
    town.Region = *region;
    town.Country = *country;
    town.Latitude = *latitude;
    town.Longitude = *longitude;
    town.TimeZone = *zone;
    return town;
}

// An absent reading is written as null, so each row keeps its length and a column its position.
nlohmann::json Value(const std::optional<double>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// Null succeeds and leaves the target empty, so a missing reading is told apart from a wrong type,
// which fails. The finite check comes after the assignment: on failure the target may hold a bad
// number, and the caller must drop it.
bool Take(const nlohmann::json& value, std::optional<double>& into) {
    if (value.is_null()) {
        return true;
    }
    if (!value.is_number()) {
        return false;
    }
    into = value.get<double>();
    return std::isfinite(*into);
}

} // namespace

// CacheSweep.cpp recognises these names by their shape, so the two must change together. Id 12 and
// language "de" give "town-12-de.json"; a name the sweep does not recognise is never removed by
// it.
std::string TownRecordName(std::int64_t id, const std::string& language) {
    return "town-" + std::to_string(id) + "-" + language + ".json";
}

std::string ForecastRecordName(std::int64_t id) {
    return "forecast-" + std::to_string(id) + ".json";
}

std::string WriteTownRecord(const TownInfo& town, const std::string& language) {
    nlohmann::json json = TownJson(town);
    // Format and language lie beside the town's own fields, where TownOf ignores them.
    json["format"] = kTownFormat;
    json["language"] = language;
    return json.dump() + "\n";
}

std::optional<TownInfo> ReadTownRecord(std::string_view text, std::int64_t id,
                                       const std::string& language) {
    const auto json = ParseBoundedJson(text, 4, 64 * 1024);
    if (!json || StringAt(*json, "format") != kTownFormat ||
        StringAt(*json, "language") != language) {
        return std::nullopt;
    }
    std::optional<TownInfo> town = TownOf(*json);
    // The id inside must agree with the one asked for, so a file that was copied or renamed to
    // another town's name is not served as that town.
    if (!town || town->Id != id) {
        return std::nullopt;
    }
    return town;
}

std::string WriteForecastRecord(const HourlyForecast& forecast) {
    nlohmann::json hours = nlohmann::json::array();
    for (const HourlySample& h : forecast.Hours) {
        // Columns are known by position alone: the time, nine readings and the weather code, 11 in
        // all. ReadForecastRecord takes them in this same order, so a column added or moved here
        // needs the same change there, and a new format string.
        hours.push_back({h.Time, Value(h.Temperature), Value(h.ApparentTemperature),
                         Value(h.PressureHpa), Value(h.WindSpeed), Value(h.WindDirection),
                         Value(h.Humidity), Value(h.CloudCover), Value(h.Precipitation),
                         Value(h.PrecipitationProbability),
                         h.WeatherCode ? nlohmann::json(*h.WeatherCode) : nlohmann::json()});
    }
    const nlohmann::json json = {{"format", kForecastFormat},
                                 {"town", TownJson(forecast.Town)},
                                 {"provider", forecast.Provider},
                                 {"providerUrl", forecast.ProviderUrl},
                                 {"fetchedAt", forecast.FetchedAt},
                                 {"utcOffset", forecast.UtcOffsetSeconds},
                                 {"expiresAt", forecast.ExpiresAt},
                                 {"lastModified", forecast.LastModified},
                                 {"hours", hours}};
    return json.dump() + "\n";
}

std::optional<HourlyForecast> ReadForecastRecord(std::string_view text, std::int64_t id) {
    // The same 2 MiB that ForecastStore allows when it reads the file.
    const auto json = ParseBoundedJson(text, 4, 2 * 1024 * 1024);
    if (!json || StringAt(*json, "format") != kForecastFormat) {
        return std::nullopt;
    }
    HourlyForecast forecast;
    const auto town = json->find("town");
    const auto provider = StringAt(*json, "provider");
    const auto providerUrl = StringAt(*json, "providerUrl");
    const auto fetchedAt = IntegerAt(*json, "fetchedAt");
    const auto offset = IntegerAt(*json, "utcOffset");
    const auto hours = json->find("hours");
    // The offset is held to 18 hours either way (64800 seconds), which also makes the later cast
    // to 32 bits lossless. An empty list of hours passes and gives a forecast without rows.
    if (town == json->end() || !provider || !providerUrl || !fetchedAt || !offset ||
        std::abs(*offset) > 18 * 3600 || hours == json->end() || !hours->is_array() ||
        hours->size() > kMaxHours) {
        return std::nullopt;
    }
    std::optional<TownInfo> info = TownOf(*town);
    if (!info || info->Id != id) {
        return std::nullopt;
    }
    forecast.Town = std::move(*info);
    forecast.Provider = *provider;
    forecast.ProviderUrl = *providerUrl;
    forecast.FetchedAt = *fetchedAt;
    forecast.UtcOffsetSeconds = static_cast<std::int32_t>(*offset);
    // Absent from records of earlier builds.
    forecast.ExpiresAt = IntegerAt(*json, "expiresAt").value_or(0);
    // An overlong value is cut to 64 characters instead of costing the whole record.
    forecast.LastModified = StringAt(*json, "lastModified").value_or("").substr(0, 64);
    for (const nlohmann::json& row : *hours) {
        if (!row.is_array() || row.size() != 11 || !row[0].is_number_integer()) {
            return std::nullopt;
        }
        HourlySample h;
        h.Time = row[0].get<std::int64_t>();
        // Rows must be exactly an hour apart: after 7200 only 10800 is accepted. A gap, a
        // duplicate or a step back refuses the whole record, not just the row.
        if (!forecast.Hours.empty() && h.Time != forecast.Hours.back().Time + 3600) {
            return std::nullopt;
        }
        // The code passes through Take as a double like the other columns, and is then checked to
        // be whole and in range before it becomes an int.
        std::optional<double> code;
        if (!Take(row[1], h.Temperature) || !Take(row[2], h.ApparentTemperature) ||
            !Take(row[3], h.PressureHpa) || !Take(row[4], h.WindSpeed) ||
            !Take(row[5], h.WindDirection) || !Take(row[6], h.Humidity) ||
            !Take(row[7], h.CloudCover) || !Take(row[8], h.Precipitation) ||
            !Take(row[9], h.PrecipitationProbability) || !Take(row[10], code)) {
            return std::nullopt;
        }
        if (code) {
            // The provider's rule for a weather code: a whole number from 0 to 1000.
            if (*code != std::floor(*code) || *code < 0 || *code > 1000) {
                return std::nullopt;
            }
            h.WeatherCode = static_cast<int>(*code);
        }
        // A record holds what a provider's reader accepted; anything else was damaged or
        // planted.
        if (!ImplausibleHour(h).empty()) {
            return std::nullopt;
        }
        forecast.Hours.push_back(h);
    }
    return forecast;
}

} // namespace nimbora::feeds
