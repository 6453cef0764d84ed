/*
 * Reads the arguments, then the feed file, parses it, picks one period and prints the template
 * expanded for it. Each stage returns its own exit status with a message on stderr, and standard
 * output is written only after all of them have succeeded. Usage errors are found before the file
 * is opened.
 */
#include "cli/FormatCommand.h"

#include "cli/ExitCodes.h"
#include "cli/FeedFile.h"
#include "cli/OutputText.h"
#include "cli/TerminalText.h"
#include "cli/UnitsOption.h"
#include "forecast/DefaultTemplate.h"
#include "forecast/FormatForecast.h"
#include "forecast/ParseForecasts.h"
#include "lang/nimbora_lang.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

namespace nimbora {
namespace {

// day, night, or a period index 0..3.
struct PeriodChoice {
    enum Kind { Day, Night, Index } Which = Day;
    int PeriodIndex = 0;
};

// Only a single digit is taken as an index, so "2" gives '2' - '0' = 2, while "02", "4" and an
// empty text give nullopt, which the caller reports as a usage error.
std::optional<PeriodChoice> ParsePeriodChoice(const std::string& text) {
    if (text == "day") {
        return PeriodChoice{PeriodChoice::Day, 0};
    }
    if (text == "night") {
        return PeriodChoice{PeriodChoice::Night, 0};
    }
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '3') {
        return PeriodChoice{PeriodChoice::Index, text[0] - '0'};
    }
    return std::nullopt;
}

} // namespace

int RunFormatCommand(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    // Without --period the choice is Day. The optional becomes empty only when a given value does
    // not parse.
    std::optional<PeriodChoice> choice = PeriodChoice{};
    std::optional<TUnits> units = LocaleUnits();
    bool optionsEnd = false;
    bool raw = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Only the first "--" ends the options. After it everything is positional, so a template
        // that itself begins with two dashes can be given.
        if (!optionsEnd && a == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && a == "--raw") {
            raw = true;
        } else if (!optionsEnd && a == "--period") {
            if (i + 1 == args.size()) {
                std::fprintf(stderr, "nimbora: --period needs a value\n");
                return kExitUsage;
            }
            choice = ParsePeriodChoice(args[++i]);
        } else if (!optionsEnd && a.rfind("--period=", 0) == 0) {
            // 9 is the length of "--period=", so "--period=night" leaves "night".
            choice = ParsePeriodChoice(a.substr(9));
        } else if (!optionsEnd && (a == "--units" || a.rfind("--units=", 0) == 0)) {
            if (a == "--units" && i + 1 == args.size()) {
                std::fprintf(stderr, "nimbora: --units needs a value\n");
                return kExitUsage;
            }
            units = ParseUnitsOption(a == "--units" ? args[++i] : a.substr(8));
            if (!units) {
                std::fprintf(stderr, "nimbora: --units takes %s\n", kUnitsOptionForm);
                return kExitUsage;
            }
        } else if (!optionsEnd && a.size() > 1 && a[0] == '-' && a[1] == '-') {
            std::fprintf(stderr, "nimbora: unknown option %s\n", a.c_str());
            return kExitUsage;
        } else {
            positional.push_back(a);
        }
        // Tested after every argument, so a bad period is reported at once and a later good one
        // cannot hide it.
        if (!choice) {
            std::fprintf(stderr, "nimbora: --period takes day, night, 0, 1, 2 or 3\n");
            return kExitUsage;
        }
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "nimbora: format takes TEMPLATE and FILE\n");
        return kExitUsage;
    }
    const std::string& templateText = positional[0];
    const std::string& path = positional[1];

    FeedFile feed;
    try {
        feed = ReadFeedFile(path);
    } catch (const FeedFileError& e) {
        std::fprintf(stderr, "nimbora: %s\n", e.what());
        return kExitNoInput;
    }
    TForecasts forecasts;
    if (!ParseForecasts(feed.text, feed.loaded, forecasts)) {
        std::fprintf(stderr,
                     "nimbora: %s: no forecast in the feed (it needs a TOWN element of at "
                     "least 600 characters)\n",
                     path.c_str());
        return kExitNoForecast;
    }
    // Will point into forecasts, which therefore has to stay alive and unchanged until the text is
    // made.
    const TForecast* period = nullptr;
    switch (choice->Which) {
    case PeriodChoice::Day:
        period = forecasts.DayForecast();
        break;
    case PeriodChoice::Night:
        period = forecasts.NightForecast();
        break;
    case PeriodChoice::Index:
        // ParsePeriodChoice has limited the index to 0..3, so this relies on Periods holding four
        // entries after a successful parse.
        period = &forecasts.Periods[static_cast<std::size_t>(choice->PeriodIndex)];
        break;
    }
    // Only day and night can be missing, since the address of an entry is not null; the message
    // therefore needs just those two names.
    if (period == nullptr) {
        std::fprintf(stderr, "nimbora: %s: the feed has no %s period (tod %d)\n", path.c_str(),
                     choice->Which == PeriodChoice::Day ? "day" : "night",
                     choice->Which == PeriodChoice::Day ? 2 : 0);
        return kExitNoForecast;
    }
    std::string text;
    try {
        // The template is adapted to the units first, and the same units then go to the expansion,
        // so the two have to agree.
        text = FormatForecast(TemplateInUnits(templateText, *units), forecasts, *period, *units);
    } catch (const std::runtime_error& e) { // a town name or load time that cannot be shown
        std::fprintf(stderr, "%s\n", e.what());
        return kExitFormatFailed;
    }
    text += '\n';
    // The text is in the build's code page up to here. With --raw it is asked for as built,
    // otherwise in the locale's charset.
    WriteForTerminal(stdout, ForOutput(text, BuildCodePage,
                                       raw ? TOutputCharset::AsBuilt : LocaleOutputCharset()));
    return kExitOk;
}

} // namespace nimbora
