/*
 * Turns a locationforecast body into an HourlyForecast, or refuses it whole with a reason.
 * ReadLocationforecast walks the time series, reads each step's time with ReadUtcTime and its
 * symbol with WeatherCodeOfSymbol, and stops at the first step that is not one hour after the
 * last. What was gathered must then cover a day, and each hour must pass ImplausibleHour.
 * Measurements that a step lacks stay empty and are no reason to refuse.
 */
#include "feeds/metno/MetNorwayAnswers.h"

#include "feeds/json/BoundedJson.h"
#include "feeds/model/PlausibleHour.h"

#include <charconv>
#include <chrono>

namespace nimbora::feeds {
namespace {

constexpr std::size_t kMinHours = 24;

ProviderAnswer<HourlyForecast> Refused(std::string why) {
    return base::Fail(ProviderStatus::Failed, "the provider's forecast " + why);
}

// Reads exactly count digits, or nothing when the number ends early, as in "7 ". The caller must
// make sure that at + count lies inside the text.
std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    const char* first = text.data() + at;
    const auto [end, error] = std::from_chars(first, first + count, value);
    if (error != std::errc() || end != first + count) {
        return std::nullopt;
    }
    return value;
}

// The pointer leads into object and is valid only as long as that value lives unchanged. Null
// stands for both a missing key and a value that is no object, so lookups can be chained.
const nlohmann::json* Member(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

} // namespace

// The length and the separators are checked before any number is read, which keeps the Digits
// calls below inside the text. Fractions of a second and offsets such as +01:00 are refused.
std::optional<std::int64_t> ReadUtcTime(std::string_view text) {
    // 2026-12-19T01:00:00Z
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z') {
        return std::nullopt;
    }
    const auto y = Digits(text, 0, 4), mo = Digits(text, 5, 2), d = Digits(text, 8, 2),
               h = Digits(text, 11, 2), mi = Digits(text, 14, 2), s = Digits(text, 17, 2);
    if (!y || !mo || !d || !h || !mi || !s || *h > 23 || *mi > 59 || *s > 59) {
        return std::nullopt;
    }
    using namespace std::chrono;
    const year_month_day date{year{*y}, month{unsigned(*mo)}, day{unsigned(*d)}};
    // Catches days that the calendar lacks, such as 30 February, which the digit checks let
    // through.
    if (!date.ok()) {
        return std::nullopt;
    }
    // Days since 1970 times 86400, plus the time of day: 1970-01-02T01:00:00Z gives 86400 + 3600 =
    // 90000.
    return sys_days{date}.time_since_epoch().count() * 86400LL + *h * 3600 + *mi * 60 + *s;
}

std::optional<int> WeatherCodeOfSymbol(std::string_view symbol) {
    // "_day", "_night" and "_polartwilight" only say where the sun is.
    const std::size_t underscore = symbol.find('_');
    // Without an underscore the whole symbol is the name, since substr takes npos as "to the end".
    const std::string_view name = symbol.substr(0, underscore);
    // Tested before the table, so every thunder symbol, whether with rain, sleet or snow, becomes
    // 95 and needs no entry below.
    if (name.find("thunder") != std::string_view::npos) {
        return 95;
    }
    struct Symbol {
        std::string_view Name;
        int Code;
    };
    // Names are compared whole, so "rain" does not match "lightrain" and the order of entries does
    // not matter. Sleet shares the codes of rain, and light and plain snow showers share 85.
    static constexpr Symbol symbols[] = {
        {"clearsky", 0},
        {"fair", 1},
        {"partlycloudy", 2},
        {"cloudy", 3},
        {"fog", 45},
        {"lightrain", 61},
        {"rain", 63},
        {"heavyrain", 65},
        {"lightrainshowers", 80},
        {"rainshowers", 81},
        {"heavyrainshowers", 82},
        {"lightsleet", 61},
        {"sleet", 63},
        {"heavysleet", 65},
        {"lightsleetshowers", 80},
        {"sleetshowers", 81},
        {"heavysleetshowers", 82},
        {"lightsnow", 71},
        {"snow", 73},
        {"heavysnow", 75},
        {"lightsnowshowers", 85},
        {"snowshowers", 85},
        {"heavysnowshowers", 86},
    };
    for (const Symbol& known : symbols) {
        if (known.Name == name) {
            return known.Code;
        }
    }
    return std::nullopt;
}

ProviderAnswer<HourlyForecast> ReadLocationforecast(std::string_view body, const TownInfo& town,
                                                    std::int64_t fetchedAt) {
    // The values read here lie seven levels deep (answer, properties, timeseries, step, data,
    // instant, details), so ten leaves some room.
    const std::optional<nlohmann::json> answer = ParseBoundedJson(body, 10);
    if (!answer || !answer->is_object()) {
        return Refused("is not JSON");
    }
    const nlohmann::json* properties = Member(*answer, "properties");
    const nlohmann::json* series = properties ? Member(*properties, "timeseries") : nullptr;
    if (series == nullptr || !series->is_array()) {
        return Refused("has no time series");
    }
    HourlyForecast forecast;
    forecast.Town = town;
    forecast.Provider = "MET Norway (CC BY 4.0)";
    forecast.ProviderUrl = "https://api.met.no/";
    forecast.FetchedAt = fetchedAt;
    for (const nlohmann::json& step : *series) {
        const nlohmann::json* time = Member(step, "time");
        const std::optional<std::int64_t> t =
            time && time->is_string() ? ReadUtcTime(time->get<std::string>()) : std::nullopt;
        // The time is read before the gap check, so the first step past the hourly run needs a
        // readable time too; the steps after it are not looked at.
        if (!t) {
            return Refused("has a step without a time");
        }
        // Keeps Hours ascending with no gap: after 18:00 only 19:00 is taken, and a repeated or
        // earlier time ends the run just as a later one does.
        if (!forecast.Hours.empty() && *t != forecast.Hours.back().Time + 3600) {
            break; // the steps of six hours further on
        }
        const nlohmann::json* data = Member(step, "data");
        const nlohmann::json* instant = data ? Member(*data, "instant") : nullptr;
        const nlohmann::json* details = instant ? Member(*instant, "details") : nullptr;
        if (details == nullptr) {
            return Refused("has a step without values");
        }
        HourlySample hour;
        hour.Time = *t;
        hour.Temperature = NumberAt(*details, "air_temperature");
        hour.PressureHpa = NumberAt(*details, "air_pressure_at_sea_level");
        hour.WindSpeed = NumberAt(*details, "wind_speed");
        hour.WindDirection = NumberAt(*details, "wind_from_direction");
        hour.Humidity = NumberAt(*details, "relative_humidity");
        hour.CloudCover = NumberAt(*details, "cloud_area_fraction");
        // A step may lack the coming hour's block; its code and precipitation then stay empty
        // while the instant values are kept.
        if (const nlohmann::json* next = data ? Member(*data, "next_1_hours") : nullptr) {
            if (const nlohmann::json* summary = Member(*next, "summary")) {
                if (const auto symbol = StringAt(*summary, "symbol_code")) {
                    hour.WeatherCode = WeatherCodeOfSymbol(*symbol);
                    // An unknown symbol refuses the whole forecast, whereas a missing one only
                    // leaves the code empty.
                    if (!hour.WeatherCode) {
                        return Refused("has a weather symbol it does not define");
                    }
                }
            }
            if (const nlohmann::json* amounts = Member(*next, "details")) {
                hour.Precipitation = NumberAt(*amounts, "precipitation_amount");
                hour.PrecipitationProbability = NumberAt(*amounts, "probability_of_precipitation");
            }
        }
        forecast.Hours.push_back(hour);
    }
    // Counted after the loop, because a gap may have ended the run early: 23 hourly steps followed
    // by longer ones are refused.
    if (forecast.Hours.size() < kMinHours) {
        return Refused("has " + std::to_string(forecast.Hours.size()) + " hours");
    }
    for (const HourlySample& hour : forecast.Hours) {
        if (const std::string why = ImplausibleHour(hour); !why.empty()) {
            return Refused("has " + why);
        }
    }
    return forecast;
}

} // namespace nimbora::feeds
