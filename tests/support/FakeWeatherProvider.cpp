/*
 * Runs an HTTP server on a local port that plays weather and geocoding providers for tests. A
 * request is first recorded, then its handler looks the town up, builds the right JSON body and
 * passes it to Fail, which either sends a faulty answer instead or leaves the body to the handler.
 * The outer class only forwards to Impl: tests set towns, failures and delays there and read back
 * counts and request targets. Handlers run on the server's threads while tests call from their
 * own, so switches and counters are atomic and the towns and request logs are guarded by one
 * mutex.
 */
#include "tests/support/FakeWeatherProvider.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <ctime>
#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

namespace nimbora::test {

using Failure = FakeWeatherProvider::Failure;
using nlohmann::json;

class FakeWeatherProvider::Impl {
public:
    // Routes are registered before the port is bound, and the port is bound before the listening
    // thread starts. So Port is fixed before a handler can read it, and a failed bind throws while
    // there is no thread to join.
    Impl() {
        // Small writes go out at once instead of being held back to be merged.
        Server.set_tcp_nodelay(true);
        Server.Get("/v1/forecast",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       // Recording comes before answering, so requests that are delayed, refused
                       // or answered with a failure are counted too.
                       Record(request, ForecastCount);
                       Forecast(request, response);
                   });
        Server.Get("/weatherapi/locationforecast/2.0/compact",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       Record(request, ForecastCount);
                       MetForecast(request, response);
                   });
        Server.Get("/v1/get", [this](const httplib::Request& request, httplib::Response& response) {
            Record(request, GeocodingCount);
            Town(request, response);
        });
        // Sends no body. A client that follows the Redirect failure is noticed by this path
        // turning up among the recorded targets.
        Server.Get("/local-admin", [this](const httplib::Request& request, httplib::Response&) {
            Record(request, AdminCount);
        });
        Server.Get("/v1/search",
                   [this](const httplib::Request& request, httplib::Response& response) {
                       Record(request, GeocodingCount);
                       Search(request, response);
                   });
        Port = Server.bind_to_any_port("127.0.0.1");
        if (Port <= 0) {
            throw std::runtime_error("the fake provider cannot listen");
        }
        Thread = std::thread([this] { Server.listen_after_bind(); });
    }

    ~Impl() {
        // Must be set before stopping: Wait and the endless answers watch it, and without it a
        // handler could keep the join below waiting.
        Stopping = true;
        Server.stop();
        // The listening thread uses this object, so it has to end before the members go.
        Thread.join();
    }

    // Both lists grow under one lock, so an index means the same request in each. The count rises
    // last: whoever sees it raised will also find the target in the list.
    void Record(const httplib::Request& request, std::atomic<int>& count) {
        std::lock_guard lock(Mutex);
        Targets.push_back(request.target);
        Agents.push_back(request.get_header_value("User-Agent"));
        ++count;
    }

    // Sends the failure's answer; false when the right answer is to be sent.
    bool Fail(Failure failure, const std::string& good, httplib::Response& response) {
        switch (failure) {
        case Failure::None:
        // These two are already worked into the forecast body by its builder, so the body is sent
        // as it stands. For geocoding they change nothing.
        case Failure::MissingArray:
        case Failure::TooFewHours:
            return false;
        case Failure::ServerError:
            response.status = 500;
            response.set_content(R"({"error":true,"reason":"the fake is failing"})",
                                 "application/json");
            return true;
        case Failure::Malformed:
            response.set_content("<html>no JSON here</html>", "application/json");
            return true;
        case Failure::Truncated:
            // A body of 900 bytes is cut to its first 450. An empty one, as for an unknown town,
            // stays empty.
            response.set_content(good.substr(0, good.size() / 2), "application/json");
            return true;
        case Failure::Oversized:
            // The server calls this provider again and again after the handler has returned, so it
            // captures only this and no reference to the handler's locals. Each call sends 65539
            // bytes, until a write fails or the fake is stopping.
            response.set_chunked_content_provider(
                "application/json", [this](std::size_t, httplib::DataSink& sink) {
                    const std::string chunk = "[" + std::string(64 * 1024, '1') + "],";
                    return !Stopping && sink.write(chunk.data(), chunk.size());
                });
            return true;
        case Failure::Slow:
            // The delay is spent here and the right answer follows. The forecast handlers skip
            // their own wait in this mode, or the delay would be served twice.
            Wait(Delay.load());
            return false;
        case Failure::Redirect:
            response.status = 302;
            response.set_header("Location",
                                "http://127.0.0.1:" + std::to_string(Port) + "/local-admin?do=1");
            return true;
        case Failure::Busy:
            response.status = 429;
            response.set_header("Retry-After", "120");
            response.set_content(R"({"error":true,"reason":"Too many requests"})",
                                 "application/json");
            return true;
        case Failure::Silent:
            // Nothing is ever written to the sink, so no body data arrives. The short sleep keeps
            // the repeated calls from spinning, and the loop ends when the client is gone or the
            // fake stops.
            response.set_chunked_content_provider(
                "application/json", [this](std::size_t, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    return !Stopping && sink.is_writable();
                });
            return true;
        }
        return false;
    }

    // Sleeps in 5 ms slices so that a long delay can't hold up the destructor. A zero delay
    // returns at once.
    void Wait(std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (!Stopping && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The tolerance lets rounded coordinates match: 55.756 finds a town at 55.7558. If several
    // towns are that near, the lowest id wins. The town is returned as a copy, so the answer can
    // be built after the lock is released.
    std::optional<FakeTown> TownAt(double latitude, double longitude) {
        std::lock_guard lock(Mutex);
        for (const auto& [id, town] : Towns) {
            if (std::abs(town.Latitude - latitude) < 1e-3 &&
                std::abs(town.Longitude - longitude) < 1e-3) {
                return town;
            }
        }
        return std::nullopt;
    }

    void Forecast(const httplib::Request& request, httplib::Response& response) {
        // Read once, so the wait, the body and the failure answer agree even if a test changes the
        // switch meanwhile.
        const Failure failure = ForecastFailure.load();
        if (failure != Failure::Slow) {
            Wait(Delay.load());
        }
        const std::optional<FakeTown> town =
            TownAt(std::atof(request.get_param_value("latitude").c_str()),
                   std::atof(request.get_param_value("longitude").c_str()));
        // A place not held is refused before the failure switch is applied, so the failure answers
        // reach only known towns.
        if (!town) {
            response.status = 400;
            response.set_content(R"({"error":true,"reason":"no such place in the fake"})",
                                 "application/json");
            return;
        }
        const std::string body = ForecastJson(*town, failure);
        if (!Fail(failure, body, response)) {
            response.set_content(body, "application/json");
        }
    }

    static std::string ForecastJson(const FakeTown& town, Failure failure) {
        std::int64_t first = town.FirstHour;
        if (first == 0) {
            const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
            // Integer division rounds down to the hour, then 30 hours are taken off. For example
            // 1000000 becomes 997200, then 889200.
            first = now / 3600 * 3600 - 30 * 3600;
        }
        const int count = failure == Failure::TooFewHours ? 10 : town.Hours;
        json time = json::array(), t2m = json::array(), app = json::array(), msl = json::array(),
             ws = json::array(), wd = json::array(), rh = json::array(), cc = json::array(),
             pr = json::array(), pp = json::array(), code = json::array();
        // An empty value becomes JSON null, which keeps the arrays equally long; index i stands
        // for the same hour in all of them.
        const auto value = [](const std::optional<double>& v) { return v ? json(*v) : json(); };
        for (int i = 0; i < count; ++i) {
            const std::int64_t t = first + 3600LL * i;
            FakeHour hour;
            if (town.Weather) {
                hour = town.Weather(t);
            } else {
                // A sine over the UTC day: 16 degrees at 06:00, 8 at 18:00 and 12 at midnight. The
                // values below follow the order in which FakeHour declares its fields.
                const double phase = std::sin((t % 86400) / 86400.0 * 2 * M_PI);
                hour = {12 + 4 * phase, 10 + 4 * phase, 1013, 3, 200, 70, 30, 0, 5, 1};
            }
            time.push_back(t);
            t2m.push_back(value(hour.Temperature));
            app.push_back(value(hour.Apparent));
            msl.push_back(value(hour.Pressure));
            ws.push_back(value(hour.WindSpeed));
            wd.push_back(value(hour.WindDirection));
            rh.push_back(value(hour.Humidity));
            cc.push_back(value(hour.CloudCover));
            pr.push_back(value(hour.Precipitation));
            pp.push_back(value(hour.Probability));
            code.push_back(hour.Code ? json(*hour.Code) : json());
        }
        json hourly = {{"time", time},
                       {"temperature_2m", t2m},
                       {"apparent_temperature", app},
                       {"pressure_msl", msl},
                       {"wind_speed_10m", ws},
                       {"wind_direction_10m", wd},
                       {"relative_humidity_2m", rh},
                       {"precipitation", pr},
                       {"precipitation_probability", pp},
                       {"weather_code", code}};
        // Added apart from the others so that the failure drops the whole key rather than sending
        // it empty.
        if (failure != Failure::MissingArray) {
            hourly["cloud_cover"] = cc;
        }
        const json answer = {
            {"latitude", town.Latitude},
            {"longitude", town.Longitude},
            {"generationtime_ms", 0.1},
            {"utc_offset_seconds", town.UtcOffset},
            {"timezone", town.TimeZone},
            {"timezone_abbreviation", "GMT"},
            {"elevation", 10.0},
            {"hourly_units",
             {{"time", "unixtime"}, {"temperature_2m", "°C"}, {"wind_speed_10m", "m/s"}}},
            {"hourly", hourly}};
        return answer.dump();
    }

    // MET Norway's compact answer: hourly steps from the current hour for 60 hours, then
    // steps of six hours, the weather code as a symbol.
    static constexpr const char* kMetLastModified = "Sat, 19 Dec 2026 00:00:00 GMT";

    void MetForecast(const httplib::Request& request, httplib::Response& response) {
        const Failure failure = ForecastFailure.load();
        if (failure != Failure::Slow) {
            Wait(Delay.load());
        }
        // The moment is worked out per answer, so a negative setting gives a time already past.
        // gmtime_r fills a local struct, where gmtime would share one between server threads.
        if (const std::int64_t expires = MetExpires.load(); expires != kNoExpires) {
            const std::time_t at = std::time(nullptr) + static_cast<std::time_t>(expires);
            std::tm utc{};
            gmtime_r(&at, &utc);
            char stamp[40];
            std::strftime(stamp, sizeof stamp, "%a, %d %b %Y %H:%M:%S GMT", &utc);
            response.set_header("Expires", stamp);
        }
        response.set_header("Last-Modified", kMetLastModified);
        // Only a fake that isn't failing answers 304; otherwise a client with a stored answer
        // would never meet the failure. The headers set above go out with the 304 too, and the
        // town is not looked up for it.
        if (failure == Failure::None &&
            request.get_header_value("If-Modified-Since") == kMetLastModified) {
            ++ConditionalCount;
            response.status = 304;
            return;
        }
        const std::optional<FakeTown> town =
            TownAt(std::atof(request.get_param_value("lat").c_str()),
                   std::atof(request.get_param_value("lon").c_str()));
        if (!town) {
            response.status = 422;
            response.set_content("no such place in the fake", "text/plain");
            return;
        }
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        json series = json::array();
        // The short form cuts only the hourly part; the 20 six-hour steps still follow.
        const int hourly = failure == Failure::TooFewHours ? 10 : 60;
        for (int i = 0; i < hourly + 20; ++i) {
            // With 60 hourly steps, i = 59 is 59 hours on, i = 60 is 59 + 6 = 65 and the last, i =
            // 79, is 59 + 120 = 179. The first long step thus starts from the last hourly one.
            const std::int64_t t =
                now / 3600 * 3600 + 3600LL * (i < hourly ? i : hourly - 1 + (i - hourly + 1) * 6);
            const FakeHour hour = town->Weather ? town->Weather(t) : FakeHour{};
            json details = json::object();
            // Unlike the other forecast, a missing value leaves its key out instead of sending
            // null.
            const auto put = [&](const char* key, const std::optional<double>& value) {
                if (value) {
                    details[key] = *value;
                }
            };
            put("air_temperature", hour.Temperature);
            put("air_pressure_at_sea_level", hour.Pressure);
            put("wind_speed", hour.WindSpeed);
            put("wind_from_direction", hour.WindDirection);
            put("relative_humidity", hour.Humidity);
            if (failure != Failure::MissingArray) {
                put("cloud_area_fraction", hour.CloudCover);
            }
            char stamp[32];
            const std::time_t seconds = static_cast<std::time_t>(t);
            std::tm utc{};
            gmtime_r(&seconds, &utc);
            std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
            json data = {{"instant", {{"details", details}}}};
            // The symbol and the rain amount belong to hourly steps alone, and a step without a
            // code gets neither. Rain with no value is sent as 0.
            if (i < hourly && hour.Code) {
                data["next_1_hours"] = {
                    {"summary", {{"symbol_code", Symbol(*hour.Code)}}},
                    {"details", {{"precipitation_amount", hour.Precipitation.value_or(0)}}}};
            }
            series.push_back({{"time", stamp}, {"data", data}});
        }
        // The coordinates put longitude before latitude, the order GeoJSON uses.
        const json answer = {
            {"type", "Feature"},
            {"geometry",
             {{"type", "Point"}, {"coordinates", {town->Longitude, town->Latitude, 10}}}},
            {"properties",
             {{"meta", {{"updated_at", "2026-12-19T00:00:00Z"}}}, {"timeseries", series}}}};
        const std::string body = answer.dump();
        if (!Fail(failure, body, response)) {
            response.set_content(body, "application/json");
        }
    }

    // Codes without a case of their own become thunder from 95 up and plain cloud otherwise: 96
    // gives rainandthunder, 63 gives cloudy.
    static std::string Symbol(int code) {
        switch (code) {
        case 0:
            return "clearsky_day";
        case 1:
            return "fair_night";
        case 2:
            return "partlycloudy_day";
        case 3:
            return "cloudy";
        case 45:
            return "fog";
        case 61:
            return "lightrain";
        case 73:
            return "snow";
        case 80:
            return "rainshowers_day";
        default:
            return code >= 95 ? "rainandthunder" : "cloudy";
        }
    }

    static json TownJson(const FakeTown& town, const std::string& language) {
        // Without a name in the language asked for, the first in key order is used, so "en" comes
        // before "ru". A town therefore needs at least one name.
        const auto name =
            town.Names.count(language) ? town.Names.at(language) : town.Names.begin()->second;
        json location = {{"id", town.Id},
                         {"name", name},
                         {"latitude", town.Latitude},
                         {"longitude", town.Longitude},
                         {"elevation", 10.0},
                         {"feature_code", "PPLA"},
                         {"country_code", "XX"},
                         {"timezone", town.TimeZone},
                         {"population", 100000}};
        if (!town.Country.empty()) {
            location["country"] = town.Country;
        }
        if (!town.Region.empty()) {
            location["admin1"] = town.Region;
        }
        return location;
    }

    void Town(const httplib::Request& request, httplib::Response& response) {
        // A missing or non-numeric id reads as 0.
        const std::int64_t id = std::atoll(request.get_param_value("id").c_str());
        std::optional<FakeTown> town;
        {
            // The town is copied out and the lock released before answering, since a slow failure
            // may wait for long and would block the other handlers and the test.
            std::lock_guard lock(Mutex);
            if (Towns.count(id)) {
                town = Towns.at(id);
            }
        }
        const std::string body =
            town ? TownJson(*town, request.get_param_value("language")).dump() : "";
        // The failure switch goes before the unknown-town answer, so a failing geocoder fails in
        // the same way for ids it doesn't hold.
        if (Fail(GeocodingFailure.load(), body, response)) {
            return;
        }
        if (!town) {
            switch (UnknownTownAnswer.load()) {
            case UnknownTown::ErrorRecord:
                response.status = 400;
                response.set_content(R"({"error":true,"reason":"Location not found"})",
                                     "application/json");
                break;
            case UnknownTown::NotFound:
                response.status = 404;
                response.set_content("Not Found", "text/plain");
                break;
            case UnknownTown::NoId:
                response.set_content(R"({"generationtime_ms":0.1})", "application/json");
                break;
            }
            return;
        }
        response.set_content(body, "application/json");
    }

    static std::string Lower(std::string text) {
        for (char& c : text) {
            // tolower is undefined for negative values, which plain char may give for non-ASCII
            // bytes; hence the cast. It works byte by byte, so in the C locale only ASCII letters
            // are folded and Cyrillic names match by exact case.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return text;
    }

    void Search(const httplib::Request& request, httplib::Response& response) {
        const std::string wanted = Lower(request.get_param_value("name"));
        const std::string language = request.get_param_value("language");
        // A missing, zero or negative count is raised to 1.
        const int count = std::max(1, std::atoi(request.get_param_value("count").c_str()));
        json results = json::array();
        {
            // Held for the whole loop because it works on references into the map.
            std::lock_guard lock(Mutex);
            // Results come in the order the towns were added; going through the map would sort
            // them by id.
            for (std::int64_t id : Order) {
                const FakeTown& town = Towns.at(id);
                bool match = false;
                for (const auto& [lang, name] : town.Names) {
                    // A part of the name in one of its languages is enough, while the result
                    // carries the name in the language asked for. An empty search text matches all
                    // towns that have a name.
                    match = match || Lower(name).find(wanted) != std::string::npos;
                }
                if (match && static_cast<int>(results.size()) < count) {
                    results.push_back(TownJson(town, language));
                }
            }
        }
        json answer = {{"generationtime_ms", 0.2}};
        if (!results.empty()) { // the API leaves empty fields out
            answer["results"] = results;
        }
        const std::string body = answer.dump();
        if (!Fail(GeocodingFailure.load(), body, response)) {
            response.set_content(body, "application/json");
        }
    }

    httplib::Server Server;
    std::thread Thread;
    int Port = -1;
    std::atomic<bool> Stopping{false};
    std::atomic<Failure> ForecastFailure{Failure::None};
    std::atomic<Failure> GeocodingFailure{Failure::None};
    std::atomic<UnknownTown> UnknownTownAnswer{UnknownTown::ErrorRecord};
    std::atomic<int> AdminCount{0};
    // Zero and negative offsets are usable settings, so "not set" needs a value far outside them.
    static constexpr std::int64_t kNoExpires = INT64_MIN;
    std::atomic<std::int64_t> MetExpires{kNoExpires};
    std::atomic<int> ConditionalCount{0};
    std::atomic<std::chrono::milliseconds> Delay{std::chrono::milliseconds(0)};
    std::atomic<int> ForecastCount{0};
    std::atomic<int> GeocodingCount{0};
    // Guards Towns, Order, Targets and Agents. It is not held during Wait, so delayed answers
    // don't block the others.
    mutable std::mutex Mutex;
    std::map<std::int64_t, FakeTown> Towns;
    std::vector<std::int64_t> Order;
    std::vector<std::string> Targets;
    std::vector<std::string> Agents;
};

FakeWeatherProvider::FakeWeatherProvider() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
FakeWeatherProvider::~FakeWeatherProvider() = default;

int FakeWeatherProvider::Port() const {
    return impl_->Port;
}
std::string FakeWeatherProvider::Base() const {
    return "http://127.0.0.1:" + std::to_string(impl_->Port);
}

void FakeWeatherProvider::AddTown(FakeTown town) {
    std::lock_guard lock(impl_->Mutex);
    // An id enters Order only once. Adding a town again replaces its data but keeps its place, so
    // a search can't list it twice.
    if (!impl_->Towns.count(town.Id)) {
        impl_->Order.push_back(town.Id);
    }
    impl_->Towns[town.Id] = std::move(town);
}

// Applies to both forecast routes from the next request on; one already being handled keeps the
// mode it has read.
void FakeWeatherProvider::FailForecasts(Failure failure) {
    impl_->ForecastFailure = failure;
}
void FakeWeatherProvider::FailGeocoding(Failure failure) {
    impl_->GeocodingFailure = failure;
}
void FakeWeatherProvider::AnswerUnknownTowns(UnknownTown how) {
    impl_->UnknownTownAnswer = how;
}
void FakeWeatherProvider::SetMetExpires(std::chrono::seconds fromNow) {
    impl_->MetExpires = fromNow.count();
}
int FakeWeatherProvider::ConditionalRequests() const {
    return impl_->ConditionalCount;
}
// Delays both forecast routes in all modes, but geocoding only when that is set to Slow. A wait
// already begun keeps its old length.
void FakeWeatherProvider::SetDelay(std::chrono::milliseconds delay) {
    impl_->Delay = delay;
}
int FakeWeatherProvider::ForecastRequests() const {
    return impl_->ForecastCount;
}
int FakeWeatherProvider::GeocodingRequests() const {
    return impl_->GeocodingCount;
}

// Returns a copy taken under the lock, as the server may append while the test reads. Indexes
// match those of UserAgents, though a request arriving between the two calls makes the later list
// longer.
std::vector<std::string> FakeWeatherProvider::Targets() const {
    std::lock_guard lock(impl_->Mutex);
    return impl_->Targets;
}

std::vector<std::string> FakeWeatherProvider::UserAgents() const {
    std::lock_guard lock(impl_->Mutex);
    return impl_->Agents;
}

} // namespace nimbora::test
