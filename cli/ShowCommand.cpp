/*
 * Loads a town's forecast and prints it as text or as one JSON object. ParseOptions turns the
 * arguments into a ShowOptions or reports why it cannot, and RunShowCommand then downloads,
 * parses, formats and writes in that order. Each stage that fails prints a message to standard
 * error and returns its own exit status, so later stages can rely on a parsed feed with a day
 * period. The output is collected in one string and written at the very end.
 */
#include "cli/ShowCommand.h"

#include "cli/ExitCodes.h"
#include "cli/FeedService.h"
#include "cli/Json.h"
#include "cli/OutputText.h"
#include "cli/TerminalText.h"
#include "cli/UnitValuesJson.h"
#include "cli/UnitsOption.h"
#include "forecast/DefaultTemplate.h"
#include "forecast/FormatForecast.h"
#include "forecast/ParseForecasts.h"
#include "lang/nimbora_lang.h"
#include "net/DownloadParams.h"
#include "net/LoadForecastXML.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace nimbora {
namespace {

constexpr const char* kPasswordVariable = "NIMBORA_PROXY_PASSWORD";

struct ShowOptions {
    std::int32_t TownId = 0;
    std::string TemplateText = DefaultTextFormat;
    // Unset means that no --proxy was given. An empty value from "--proxy=" still counts as given,
    // so InstalledServiceProxy is not asked.
    std::optional<std::string> Proxy;
    std::string ProxyUser;
    bool Json = false;
    bool Raw = false;    // the build's bytes, whatever the locale
    bool Direct = false; // not through the installed feed service
    TUnits Units;
};

// The number must take up the whole text: "123x" stops early and is refused, as is a value that
// does not fit 32 bits. Leading zeros pass, so "03772" gives 3772.
std::optional<std::int32_t> ParseTownId(const std::string& text) {
    std::int32_t id = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, id);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return id;
}

// Returns the options, or nullopt after a message on standard error.
std::optional<ShowOptions> ParseOptions(const std::vector<std::string>& args) {
    ShowOptions options;
    std::vector<std::string> positional;
    bool optionsEnd = false;
    std::string proxy;
    bool proxyGiven = false;
    std::string units;
    bool unitsGiven = false;
    // Options that take a value, each with the string that receives it. The loop below also
    // compares the Field address to note that --proxy or --units was given, which an empty string
    // alone could not tell.
    const struct {
        const char* Name;
        std::string* Field;
    } valued[] = {{"--format", &options.TemplateText},
                  {"--proxy", &proxy},
                  {"--proxy-user", &options.ProxyUser},
                  {"--units", &units}};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Anything without two leading dashes is positional, "-5" included; after a bare "--"
        // everything is.
        if (optionsEnd || a.size() < 2 || a[0] != '-' || a[1] != '-') {
            positional.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnd = true;
            continue;
        }
        if (a == "--json" || a == "--direct" || a == "--raw") {
            (a == "--json" ? options.Json : a == "--raw" ? options.Raw : options.Direct) = true;
            continue;
        }
        bool known = false;
        // The reference a stays on the option's name after ++i has moved on to its value, so the
        // remaining entries are still compared with the name. The "=" in the prefix test keeps
        // "--proxy-user=x" from matching --proxy.
        for (const auto& option : valued) {
            const std::string name = option.Name;
            if (a == name) {
                // The next argument is taken as the value whatever it looks like, leading dashes
                // included. When an option is repeated, the last value stays.
                if (i + 1 == args.size()) {
                    std::fprintf(stderr, "nimbora: %s needs a value\n", option.Name);
                    return std::nullopt;
                }
                *option.Field = args[++i];
            } else if (a.rfind(name + "=", 0) == 0) {
                *option.Field = a.substr(name.size() + 1);
            } else {
                continue;
            }
            known = true;
            proxyGiven = proxyGiven || option.Field == &proxy;
            unitsGiven = unitsGiven || option.Field == &units;
        }
        if (!known) {
            std::fprintf(stderr, "nimbora: unknown option %s\n", a.c_str());
            return std::nullopt;
        }
    }
    if (positional.size() != 1) {
        std::fprintf(stderr, "nimbora: show takes one TOWNID\n");
        return std::nullopt;
    }
    const std::optional<std::int32_t> id = ParseTownId(positional[0]);
    if (!id) {
        std::fprintf(stderr, "nimbora: %s is no town id (a decimal number)\n",
                     positional[0].c_str());
        return std::nullopt;
    }
    // Tested after the loop, so the order of the two options does not matter.
    if (proxyGiven && options.Direct) {
        std::fprintf(stderr, "nimbora: --proxy and --direct exclude each other\n");
        return std::nullopt;
    }
    if (proxyGiven) {
        options.Proxy = proxy;
    }
    // LocaleUnits gives a value in every case, so an empty result can only come from a --units
    // text that did not parse.
    const std::optional<TUnits> chosen = unitsGiven ? ParseUnitsOption(units) : LocaleUnits();
    if (!chosen) {
        std::fprintf(stderr, "nimbora: --units takes %s\n", kUnitsOptionForm);
        return std::nullopt;
    }
    options.Units = *chosen;
    options.TownId = *id;
    return options;
}

// The windows break lines with a carriage return; a terminal or a status bar wants line
// feeds.
std::string WithLineFeeds(std::string text) {
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

} // namespace

int RunShowCommand(const std::vector<std::string>& args) {
    const std::optional<ShowOptions> options = ParseOptions(args);
    if (!options) {
        return kExitUsage;
    }
    TDownloadParams params;
    // Without a proxy of its own the command asks what the installed widget asks.
    params.ProxyAddress =
        options->Proxy ? *options->Proxy : (options->Direct ? "" : InstalledServiceProxy());
    params.ProxyUserName = options->ProxyUser;
    // getenv gives null for an unset variable, which becomes an empty password here.
    const char* password = std::getenv(kPasswordVariable);
    params.ProxyPassword = password != nullptr ? password : "";

    // ServiceProblem and CacheProblem are warnings: they are printed, but neither ends the
    // command. Whether there is something to show is decided by ParseForecasts.
    const TForecastText feed = LoadForecastXML(options->TownId, params);
    if (!feed.ServiceProblem.empty()) {
        std::fprintf(stderr, "nimbora: %s\n", feed.ServiceProblem.c_str());
    }
    if (!feed.CacheProblem.empty()) {
        // The new forecast is shown all the same; the next run without network will not
        // have it.
        std::fprintf(stderr, "nimbora: the new feed of town %d was not kept: %s\n",
                     static_cast<int>(options->TownId), feed.CacheProblem.c_str());
    }
    TForecasts forecasts;
    if (!ParseForecasts(feed.Text, feed.Loaded, forecasts)) {
        std::fprintf(stderr,
                     "nimbora: no forecast for town %d (the download failed and no earlier "
                     "feed is kept, or the feed holds none)\n",
                     static_cast<int>(options->TownId));
        return kExitNoForecast;
    }
    // A feed can parse and still have no day period, so the pointer must be tested before *day is
    // used below.
    const TForecast* day = forecasts.DayForecast();
    if (day == nullptr) {
        std::fprintf(stderr, "nimbora: the feed of town %d has no day period (tod 2)\n",
                     static_cast<int>(options->TownId));
        return kExitNoForecast;
    }
    const TUnits& units = options->Units;
    // Converted once, so the text and each part of the tooltip come from the same template and
    // units.
    const std::string templateText = TemplateInUnits(options->TemplateText, units);
    std::string output;
    // Nothing is written inside this block, so an error in any period, even the last one of the
    // tooltip, leaves standard output empty.
    try {
        const std::string text =
            WithLineFeeds(FormatForecast(templateText, forecasts, *day, units));
        if (options->Json) {
            std::string tooltip;
            // Line feeds go between the periods only: four periods get three separators and none
            // at the end.
            for (std::size_t i = 0; i < forecasts.Periods.size(); ++i) {
                if (i > 0) {
                    tooltip += '\n';
                }
                tooltip += WithLineFeeds(
                    FormatForecast(templateText, forecasts, forecasts.Periods[i], units));
            }
            // UnitValuesJson already returns a JSON object and goes in unquoted, while the other
            // values are quoted by JsonString. With --json the --raw option has no effect.
            output = "{\"text\": " + JsonString(text) + ", \"tooltip\": " + JsonString(tooltip) +
                     ", \"units\": " + JsonString(UnitsQueryText(units)) +
                     ", \"values\": " + UnitValuesJson(*day, units) + "}\n";
        } else {
            // JSON is ASCII; the text goes out in the locale's character set.
            output = ForOutput(text + "\n", BuildCodePage,
                               options->Raw ? TOutputCharset::AsBuilt : LocaleOutputCharset());
        }
    } catch (const std::runtime_error& e) { // a town name or load time that cannot be shown
        std::fprintf(stderr, "%s\n", e.what());
        return kExitFormatFailed;
    }
    WriteForTerminal(stdout, output);
    return kExitOk;
}

} // namespace nimbora
