/*
 * Looks up towns by name and prints them on standard output, with notes and errors on standard
 * error. Unless a provider address is given, RunFind asks a running feed service over HTTP first
 * and turns to the geocoding only when that service was not reached. Both ways yield the same
 * ProviderAnswer, so the checks and the printing after them are shared.
 */
#include "feeds/service/FindCommand.h"

#include "base/text/UrlText.h"

#include "feeds/http/HttpFetch.h"
#include "feeds/json/BoundedJson.h"
#include "feeds/openmeteo/OpenMeteoProvider.h"

#include <charconv>
#include <cstdlib>
#include <iostream>

namespace nimbora::feeds {
namespace {

constexpr const char* kDefaultService = "127.0.0.1:47211";

std::string Coordinate(double value) {
    char buffer[32];
    // std::to_chars ignores the locale, so the decimal sign stays a point and cannot be confused
    // with the comma between the two coordinates. 52.52 becomes "52.5200".
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    return std::string(buffer, end.ptr);
}

std::string QueryValue(const std::string& value) {
    return text::UrlEncode(value, text::Blank::Escaped);
}

std::string ServiceAddress(const FindOptions& options) {
    if (!options.Service.empty()) {
        return options.Service;
    }
    // Set but empty, the variable counts as unset and the default address is used.
    const char* configured = std::getenv("NIMBORA_FEEDS_ADDRESS");
    return configured && *configured ? configured : kDefaultService;
}

// The service's answer: the towns, or why there are none. Unreachable when nothing listens.
struct ServiceAnswer {
    // False lets RunFind turn to the geocoding; true makes Towns final, even when it holds a
    // failure.
    bool Reached = false;
    ProviderAnswer<std::vector<TownInfo>> Towns;
};

ServiceAnswer AskService(const std::string& address, const FindOptions& options) {
    FetchLimits limits;
    limits.Total = std::chrono::seconds(5);
    limits.Connect = std::chrono::seconds(2);
    limits.MaxBody = 1024 * 1024;
    limits.NoProxy = true;
    const FetchResult fetched =
        HttpFetch("http://" + address + "/search?name=" + QueryValue(options.Name) +
                      "&count=" + std::to_string(options.Count) + "&lang=" + options.Language,
                  limits);
    if (!fetched) {
        // A timeout counts as reached, so its error is shown to the user; after another kind of
        // fetch failure the error text goes unused and the geocoding is asked.
        return {fetched.Kind() == FetchFailure::TimedOut,
                base::Fail(ProviderStatus::Failed, fetched.Error())};
    }
    const FetchAnswer& came = fetched.Value();
    // Parsed before the status is checked, because a failed answer carries its reason in the
    // body's "error".
    const std::optional<nlohmann::json> body = ParseBoundedJson(came.Body, 4, limits.MaxBody);
    if (!body || !body->is_object()) {
        return {true,
                base::Fail(ProviderStatus::Failed, "the service at " + address + " answered " +
                                                       std::to_string(came.Status))};
    }
    if (came.Status != 200) {
        return {true, base::Fail(ProviderStatus::Failed,
                                 StringAt(*body, "error").value_or("the service failed"))};
    }
    std::vector<TownInfo> towns;
    const auto list = body->find("towns");
    if (list != body->end() && list->is_array()) {
        for (const nlohmann::json& item : *list) {
            // The id is what the user puts into the store, so an item without one is dropped;
            // other missing fields become empty or 0.
            const std::optional<std::int64_t> id = IntegerAt(item, "id");
            if (!id) {
                continue;
            }
            TownInfo town;
            town.Id = *id;
            town.Name = StringAt(item, "name").value_or("");
            town.Region = StringAt(item, "region").value_or("");
            town.Country = StringAt(item, "country").value_or("");
            town.Latitude = NumberAt(item, "latitude").value_or(0);
            town.Longitude = NumberAt(item, "longitude").value_or(0);
            towns.push_back(std::move(town));
        }
    }
    return {true, std::move(towns)};
}

} // namespace

int RunFind(const FindOptions& options) {
    std::optional<ProviderAnswer<std::vector<TownInfo>>> asked;
    if (options.ApiBase.empty()) {
        const std::string address = ServiceAddress(options);
        ServiceAnswer service = AskService(address, options);
        if (service.Reached) {
            asked = std::move(service.Towns);
        } else {
            std::cerr << "nimbora-feeds: no feed service answers at " << address
                      << "; asking the geocoding directly\n";
        }
    }
    // Still empty when ApiBase skipped the service or the service was not reached.
    if (!asked) {
        OpenMeteoProvider provider(options.ApiBase.empty()
                                       ? OpenMeteoAddresses{}
                                       : OpenMeteoAddresses::At(options.ApiBase));
        asked = provider.Search(options.Name, options.Language, options.Count);
    }
    // The optional is filled on both paths by now; this tests the answer inside it.
    if (!*asked) {
        std::cerr << "nimbora-feeds: " << asked->Error() << "\n";
        return 3;
    }
    const std::vector<TownInfo>& found = asked->Value();
    if (found.empty()) {
        std::cerr << "nimbora-feeds: no town is called \"" << options.Name << "\"\n";
        return 1;
    }
    // id, name, region, country, coordinates: tab-separated, so that scripts can cut them.
    for (const TownInfo& town : found) {
        std::cout << town.Id << "\t" << town.Name << "\t" << town.Region << "\t" << town.Country
                  << "\t" << Coordinate(town.Latitude) << "," << Coordinate(town.Longitude) << "\n";
    }
    // On standard error, so that a script reading the table gets town lines only. The return for
    // an empty list above ensures that front() exists.
    std::cerr << "Put an id into the widget's store: veskel config nimbora-" << options.Language
              << " tounid=" << found.front().Id << "\n"
              << "Towns from GeoNames through Open-Meteo's geocoding (CC BY 4.0).\n";
    return 0;
}

} // namespace nimbora::feeds
