// The feed reader and the template expansion on a realistic four-period feed, with a DOM
// parser reading the same 72 numbers as the peer. Prints how the reader compares.

#include "forecast/FormatForecast.h"
#include "forecast/ParseForecasts.h"
#include "lang/nimbora_lang.h"
#include "tests/support/Files.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace nimbora {
namespace {

// Reads the file at the first call only. main makes that call before any benchmark runs, so
// reading the file is never timed; an empty text makes main give up.
const std::string& SampleFeed() {
    static const std::string text = test::ReadFile(NIMBORA_SAMPLE_FEED);
    return text;
}

// The 18 numbers of each of the first four FORECAST elements of the first TOWN.
using Values = std::array<std::int32_t, 72>;

// Puts the numbers in the order that ValuesOf uses, since main compares the two arrays place by
// place. Whatever is absent reads as -1, and a text that does not parse gives -1 throughout.
Values ReadWithDom(const std::string& text) {
    Values v{};
    v.fill(-1);
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) {
        return v;
    }
    // Searches the whole tree depth first, so TOWN may stand at any level.
    const pugi::xml_node town =
        doc.find_node([](const pugi::xml_node& n) { return std::strcmp(n.name(), "TOWN") == 0; });
    // k runs on across the periods, 18 places each: the third period starts at v[36]. Stopping
    // after four periods keeps k within the 72 places.
    std::size_t k = 0;
    int i = 0;
    for (pugi::xml_node f = town.child("FORECAST"); f && i < 4;
         f = f.next_sibling("FORECAST"), ++i) {
        // Each call fills the next place, so the order of the calls below is the layout of the
        // array. A missing element is an empty node in pugixml, whose attributes give the default,
        // -1.
        const auto get = [&](const pugi::xml_node& n, const char* a) {
            v[k++] = n.attribute(a).as_int(-1);
        };
        for (const char* a : {"day", "month", "year", "hour", "weekday", "tod"}) {
            get(f, a);
        }
        const pugi::xml_node ph = f.child("PHENOMENA");
        for (const char* a : {"cloudiness", "precipitation", "rpower", "spower"}) {
            get(ph, a);
        }
        get(f.child("PRESSURE"), "max");
        get(f.child("PRESSURE"), "min");
        get(f.child("TEMPERATURE"), "max");
        get(f.child("TEMPERATURE"), "min");
        get(f.child("WIND"), "max");
        get(f.child("WIND"), "min");
        get(f.child("WIND"), "direction");
        get(f.child("RELWET"), "max");
    }
    return v;
}

// Must list the fields in ReadWithDom's order; a field added to one has to be added to the other
// and to the size of Values. Periods may hold no more than four entries, or k would run past the
// array.
Values ValuesOf(const TForecasts& f) {
    Values v{};
    std::size_t k = 0;
    for (const TForecast& p : f.Periods) {
        for (std::int32_t x :
             {p.Day, p.Month, p.Year, p.Hour, p.Weekday, p.Tod, p.Cloudiness, p.Precipitation,
              p.RPower, p.SPower, p.PressureMax, p.PressureMin, p.TemperatureMax, p.TemperatureMin,
              p.WindMax, p.WindMin, p.WindDirection, p.RelWet}) {
            v[k++] = x;
        }
    }
    return v;
}

// The least disturbed of the repetitions: on a shared machine the others mostly measure
// the neighbours.
double Fastest(const std::vector<double>& times) {
    // Google Benchmark calls this with the times of all repetitions and reports the result as the
    // aggregate "min", the name RecordingReporter looks for.
    return times.empty() ? 0 : *std::min_element(times.begin(), times.end());
}

void BM_ParseForecasts(benchmark::State& state) {
    const std::string& text = SampleFeed();
    for (auto _ : state) {
        // Made anew in each iteration, so its construction is timed too and nothing carries over
        // from the previous parse.
        TForecasts f;
        benchmark::DoNotOptimize(ParseForecasts(text, 46374.5, f));
        benchmark::DoNotOptimize(f);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseForecasts)->ComputeStatistics("min", Fastest);

// Times building the whole tree as well as picking the numbers out of it, since a DOM reader
// cannot do the second without the first.
void BM_PugixmlDom(benchmark::State& state) {
    const std::string& text = SampleFeed();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadWithDom(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PugixmlDom)->ComputeStatistics("min", Fastest);

// The feed is parsed once before the loop, so only the expansion of the template is timed.
void BM_FormatForecastDefaultTemplate(benchmark::State& state) {
    TForecasts f;
    ParseForecasts(SampleFeed(), 46374.5, f);
    const TForecast& day = *f.DayForecast();
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatForecast(DefaultTextFormat, f, day));
    }
}
BENCHMARK(BM_FormatForecastDefaultTemplate)->ComputeStatistics("min", Fastest);

// Keeps the time per iteration of each benchmark, the fastest repetition where there are
// several, while the console shows the runs.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    explicit RecordingReporter(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // The bare function name, without the suffixes that the library adds for repetitions
            // and aggregates, so that main can look a benchmark up by its plain name.
            const std::string& name = run.run_name.function_name;
            // This aggregate exists only when a benchmark was repeated. Otherwise the branch below
            // keeps the plain run, and it never replaces a minimum already found.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min") {
                fastest_[name] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 &&
                       fastest_.count(name) == 0) {
                single_[name] = run.GetAdjustedRealTime();
            }
        }
        // Without this call the console would show no results.
        ConsoleReporter::ReportRuns(runs);
    }
    // In the benchmarks' time unit (all use the default, nanoseconds).
    double Time(const std::string& name) const {
        // Prefers the minimum over a single run. 0 means that the benchmark did not run, for
        // example because a filter left it out.
        if (const auto it = fastest_.find(name); it != fastest_.end()) {
            return it->second;
        }
        const auto it = single_.find(name);
        return it == single_.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> fastest_;
    std::map<std::string, double> single_;
};

} // namespace
} // namespace nimbora

int main(int argc, char** argv) {
    using namespace nimbora;
    if (SampleFeed().empty()) {
        std::fprintf(stderr, "bench_forecast: cannot read %s\n", NIMBORA_SAMPLE_FEED);
        return 1;
    }
    TForecasts f;
    // Comparing speeds means something only if both readers get the same 72 numbers, so this is
    // checked before anything is measured.
    if (!ParseForecasts(SampleFeed(), 0, f) || ValuesOf(f) != ReadWithDom(SampleFeed())) {
        std::fprintf(stderr, "bench_forecast: the two readers disagree on the sample feed\n");
        return 1;
    }
    // Unless told otherwise: nine repetitions in random order, so that a noisy spell of a
    // shared machine does not fall on one benchmark alone; the ratio uses the fastest of
    // each.
    std::vector<char*> args(argv, argv + argc);
    bool repetitionsGiven = false;
    for (char* a : args) {
        // Compares the 23 characters of the flag's name, so any value after it counts as given.
        repetitionsGiven = repetitionsGiven || std::strncmp(a, "--benchmark_repetitions", 23) == 0;
    }
    // Arrays rather than literals, because the library takes the arguments as writable char
    // pointers.
    char repetitions[] = "--benchmark_repetitions=9";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    // The three flags go together: a caller who sets the repetitions gets none of these defaults.
    if (!repetitionsGiven) {
        args.push_back(repetitions);
        args.push_back(interleaving);
        args.push_back(aggregatesOnly);
    }
    int count = static_cast<int>(args.size());
    // Takes the flags it knows out of args and lowers count; what remains besides the program's
    // name is reported as an error.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    // Colour codes are wanted on a terminal only, not in a file or pipe.
    RecordingReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                     : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double ours = reporter.Time("BM_ParseForecasts");
    const double dom = reporter.Time("BM_PugixmlDom");
    // Needs both times. 2000 ns against 8000 ns gives 0.250, which meets the target; a missed
    // target is only printed and leaves the exit status at 0.
    if (ours > 0 && dom > 0) {
        const double ratio = ours / dom;
        std::printf("ParseForecasts %.0f ns, DOM reader %.0f ns: time ratio %.3f "
                    "(target at most 0.5: %s)\n",
                    ours, dom, ratio, ratio <= 0.5 ? "met" : "missed");
    }
    return 0;
}
