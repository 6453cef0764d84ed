// The feed reader on arbitrary bytes: no crash, the references stay inside the record, and
// the results are those of the step-by-step literal reading.

#include "forecast/ParseForecasts.h"
#include "forecast/simpleXML.h"
#include "tests/forecast/LiteralTagReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nimbora;
    const std::string text(reinterpret_cast<const char*>(data), size);

    // A record that already holds a feed, as a window's record does from the second
    // refresh on.
    TForecasts fast;
    fast.DayPeriod = 1;
    fast.NightPeriod = 3;
    fast.Periods[1].Tod = 2;
    TForecasts slow = fast;
    const bool ok = ParseForecasts(text, 1.5, fast);
    Check(ok == literal::ParseForecasts(text, 1.5, slow));
    Check(fast == slow);
    for (const auto& index : {fast.DayPeriod, fast.NightPeriod}) {
        Check(!index || (*index >= 0 && *index < 4));
    }
    Check(!ok || fast.Loaded == 1.5);

    // The helpers on their own, with a tag and an attribute taken from the input's end.
    const std::string tag = size > 2 ? text.substr(size - 2, 1) : "A";
    const std::string attr = size > 1 ? text.substr(size - 1) : "x";
    Check(GetTagAttr(text, tag, attr) == literal::GetTagAttr(text, tag, attr));
    TForecast period;
    TForecast literalPeriod;
    ParsePeriod(text, period);
    literal::ParsePeriod(text, literalPeriod);
    Check(period == literalPeriod);
    return 0;
}
