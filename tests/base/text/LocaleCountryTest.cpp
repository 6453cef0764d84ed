// The country of the measurement locale: which variable counts, and what has no country.
// (The names of locales and the units of their countries: tests/forecast/RegionUnitsTest.cpp.)

#include "base/text/LocaleCountry.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace nimbora::text {
namespace {

TEST(LocaleCountry, TheMeasurementLocaleIsLcAllThenLcMeasurementThenLang) {
    const struct {
        const char* All;
        const char* Measurement;
        const char* Lang;
        const char* Region;
    } cases[] = {
        {"en_US.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8", "US"},
        {"", "en_GB.UTF-8", "en_US.UTF-8", "GB"}, // an empty variable counts as unset
        {nullptr, nullptr, "en_US.UTF-8", "US"},
        {"C", nullptr, "en_US.UTF-8", ""}, // set, but without a country
        {nullptr, nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        const auto value = [](const char* v) {
            return v ? std::optional<std::string>(v) : std::nullopt;
        };
        const test::ScopedEnv all("LC_ALL", value(c.All));
        const test::ScopedEnv measurement("LC_MEASUREMENT", value(c.Measurement));
        const test::ScopedEnv lang("LANG", value(c.Lang));
        EXPECT_EQ(MeasurementCountry(), c.Region)
            << (c.All ? c.All : "-") << " " << (c.Measurement ? c.Measurement : "-") << " "
            << (c.Lang ? c.Lang : "-");
    }
}

} // namespace
} // namespace nimbora::text
