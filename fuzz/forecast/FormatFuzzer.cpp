// FormatForecast over records with arbitrary field values (indices outside the tables
// included), units, town names, load times and templates: text or one of the two errors, never a
// crash or a read outside a table.

#include "base/text/UrlText.h"
#include "forecast/DateTime.h"
#include "forecast/FormatForecast.h"
#include "forecast/TownName.h"

#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace nimbora;
    FuzzedDataProvider in(data, size);
    TForecast p;
    for (std::int32_t* f :
         {&p.Day, &p.Month, &p.Year, &p.Hour, &p.Weekday, &p.Tod, &p.Cloudiness, &p.Precipitation,
          &p.RPower, &p.SPower, &p.PressureMax, &p.PressureMin, &p.TemperatureMax,
          &p.TemperatureMin, &p.WindMax, &p.WindMin, &p.WindDirection, &p.RelWet}) {
        // Mostly small values, so the tables' own entries come up often.
        *f = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::int32_t>(-2, 12)
                              : in.ConsumeIntegral<std::int32_t>();
    }
    p.Icon = in.ConsumeIntegral<std::uint8_t>();
    p.Condition = in.ConsumeIntegral<std::uint8_t>();
    TForecasts f;
    f.Town = in.ConsumeRandomLengthString(64);
    DecodeTown(f, in.ConsumeBool() ? std::optional(text::CodePage::Windows1251) : std::nullopt,
               in.ConsumeBool() ? text::CodePage::Windows1251 : text::CodePage::Windows1252);
    f.Loaded = in.ConsumeBool() ? in.ConsumeFloatingPoint<double>()
                                : in.ConsumeFloatingPointInRange<double>(-700000, 3000000);
    // Stored unit values, a few of them out of range as a store may hold them.
    const TUnits units = UnitsFromSettings(in.ConsumeIntegralInRange<int>(-1, 4),
                                           in.ConsumeIntegralInRange<int>(-1, 4),
                                           in.ConsumeIntegralInRange<int>(-1, 4));
    const std::string tmpl = in.ConsumeRemainingBytesAsString();
    try {
        const std::string text = FormatForecast(tmpl, f, p, units);
        // Every byte of the result comes from the template, a number, a table, a unit's
        // label, the town or the date, so it cannot outgrow what those can give.
        const std::size_t bound = (tmpl.size() + 1) * (f.ShownTown.size() + 64);
        if (text.size() > bound) {
            std::abort();
        }
    } catch (const text::UrlDecodeError&) {
    } catch (const DateTimeError&) {
    }
    return 0;
}
