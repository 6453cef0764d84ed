/*
 * Reads one feed file, parses it and prints the result as JSON.
 */
#include "cli/ParseCommand.h"

#include "cli/ExitCodes.h"
#include "cli/FeedFile.h"
#include "cli/ForecastsJson.h"
#include "forecast/ParseForecasts.h"

#include <cstdio>

namespace nimbora {

int RunParseCommand(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "nimbora: parse takes one FILE\n");
        return kExitUsage;
    }
    FeedFile feed;
    try {
        // An unreadable file ends the command before anything reaches standard output.
        feed = ReadFeedFile(args[0]);
    } catch (const FeedFileError& e) {
        std::fprintf(stderr, "nimbora: %s\n", e.what());
        return kExitNoInput;
    }
    TForecasts forecasts;
    // The JSON is printed whether or not parsing succeeded; ok goes into ForecastsJson and also
    // picks the exit status.
    const bool ok = ParseForecasts(feed.text, feed.loaded, forecasts);
    const std::string json = ForecastsJson(ok, forecasts) + "\n";
    std::fwrite(json.data(), 1, json.size(), stdout);
    return ok ? kExitOk : kExitNoForecast;
}

} // namespace nimbora
