#include "feeds/service/FindCommand.h"

#include "feeds/openmeteo/OpenMeteoProvider.h"

#include <charconv>
#include <iostream>

namespace nimbora::feeds {
namespace {

std::string Coordinate(double value) {
    char buffer[32];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    return std::string(buffer, end.ptr);
}

} // namespace

int RunFind(const FindOptions& options) {
    OpenMeteoProvider provider(options.ApiBase.empty() ? OpenMeteoAddresses{}
                                                       : OpenMeteoAddresses::At(options.ApiBase));
    const ProviderAnswer<std::vector<TownInfo>> found =
        provider.Search(options.Name, options.Language, options.Count);
    if (!found.Value) {
        std::cerr << "nimbora-feeds: " << found.Reason << "\n";
        return 3;
    }
    if (found.Value->empty()) {
        std::cerr << "nimbora-feeds: no town is called \"" << options.Name << "\"\n";
        return 1;
    }
    // id, name, region, country, coordinates: tab-separated, so that scripts can cut them.
    for (const TownInfo& town : *found.Value) {
        std::cout << town.Id << "\t" << town.Name << "\t" << town.Region << "\t" << town.Country
                  << "\t" << Coordinate(town.Latitude) << "," << Coordinate(town.Longitude) << "\n";
    }
    std::cerr << "Put an id into the widget's store: veskel config nimbora-" << options.Language
              << " tounid=" << found.Value->front().Id << "\n"
              << "Towns from GeoNames through Open-Meteo's geocoding (CC BY 4.0).\n";
    return 0;
}

} // namespace nimbora::feeds
