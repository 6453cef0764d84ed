// The units of a country, read from the locale's name, and the units' query text that
// detail pages and the command take.

#include "forecast/RegionUnits.h"
#include "base/text/LocaleCountry.h"
#include "forecast/Units.h"

#include <gtest/gtest.h>
#include <string>

namespace nimbora {
namespace {

// A default-constructed TUnits means the units of the feed: Celsius, metres per second and
// millimetres of mercury, written "c,ms,mmhg" below.
constexpr TUnits kFeeds{};
constexpr TUnits kImperial{TempUnit::Fahrenheit, WindUnit::MilesPerHour,
                           PressureUnit::InchesOfMercury};
constexpr TUnits kBritish{TempUnit::Celsius, WindUnit::MilesPerHour, PressureUnit::Hectopascals};
constexpr TUnits kMetric{TempUnit::Celsius, WindUnit::KilometresPerHour,
                         PressureUnit::Hectopascals};

TEST(RegionUnits, EachLocaleGetsItsCountrysUnits) {
    const struct {
        const char* Locale;
        // The country is what counts, not the language: en_US, en_GB and en_IN get three different
        // sets. Its case is ignored, and an encoding or an "@" suffix does not matter. Three
        // letters or a digit in the country's place count as no country.
        TUnits Units;
    } cases[] = {
        {"en_US.UTF-8", kImperial},
        {"en_LR", kImperial},
        {"my_MM.UTF-8", kImperial},
        {"es_us", kImperial},
        {"en_GB.UTF-8", kBritish},
        {"cy_GB@euro", kBritish},
        {"ru_RU.UTF-8", kFeeds},
        {"be_BY.UTF-8", kFeeds},
        {"kk_KZ", kFeeds},
        {"hy_AM", kFeeds},
        {"de_DE.UTF-8", kMetric},
        {"fr_FR@euro", kMetric},
        {"uk_UA.UTF-8", kMetric},
        {"ja_JP.eucJP", kMetric},
        {"en_IN", kMetric},
        // No country: the feed's units.
        {"C", kFeeds},
        {"POSIX", kFeeds},
        {"C.UTF-8", kFeeds},
        {"", kFeeds},
        {"ru", kFeeds},
        {"en_USA.UTF-8", kFeeds},
        {"en_U1", kFeeds},
        {"es_419", kFeeds},
    };
    for (const auto& c : cases) {
        // The two functions are tested as a chain, so the result for "no country" must be
        // something UnitsForRegion accepts.
        EXPECT_EQ(UnitsForRegion(text::CountryOfLocale(c.Locale)), c.Units) << c.Locale;
    }
    EXPECT_EQ(text::CountryOfLocale("en_us.utf8"), "US");
}

TEST(UnitsQueryText, EveryChoiceRoundTripsAndJunkIsRefused) {
    // The loops take the settings as consecutive numbers from 0, so a unit added with a gap in its
    // value would not be covered.
    for (std::int32_t t = 0; t < kTempUnitCount; ++t) {
        for (std::int32_t w = 0; w < kWindUnitCount; ++w) {
            for (std::int32_t p = 0; p < kPressureUnitCount; ++p) {
                const TUnits units = UnitsFromSettings(t, w, p);
                EXPECT_EQ(ParseUnitsQueryText(UnitsQueryText(units)), units)
                    << UnitsQueryText(units);
            }
        }
    }
    EXPECT_EQ(UnitsQueryText(kImperial), "f,mph,inhg");
    EXPECT_EQ(UnitsQueryText(kFeeds), "c,ms,mmhg");
    EXPECT_EQ(
        ParseUnitsQueryText("F,KMH,HPA"),
        (TUnits{TempUnit::Fahrenheit, WindUnit::KilometresPerHour, PressureUnit::Hectopascals}));
    // The text needs exactly three known names with nothing around them: a missing or extra part,
    // a trailing comma or a blank is refused as a whole, not filled up with defaults.
    for (const char* junk : {"", "f", "f,mph", "f,mph,inhg,", "f,mph,inhg,c", ",,", "k,ms,mmhg",
                             "c,ms,mmhg ", "c, ms,mmhg", "c,ms,mm%20hg", "<script>,ms,mmhg"}) {
        EXPECT_FALSE(ParseUnitsQueryText(junk)) << junk;
    }
    EXPECT_FALSE(ParseUnitsQueryText(std::string(100000, ',')));
}

TEST(UnitsFromSettings, AValueThatNamesNoUnitIsTheFeeds) {
    // Here 1, 3 and 2 still name units, while 2, 4 and 3 on the next line, each one higher, do not
    // and fall back.
    EXPECT_EQ(UnitsFromSettings(1, 3, 2),
              (TUnits{TempUnit::Fahrenheit, WindUnit::Knots, PressureUnit::InchesOfMercury}));
    EXPECT_EQ(UnitsFromSettings(2, 4, 3), kFeeds);
    EXPECT_EQ(UnitsFromSettings(-1, -1, -1), kFeeds);
    EXPECT_EQ(UnitsFromSettings(INT64_MAX, INT64_MIN, 1LL << 32), kFeeds);
}

} // namespace
} // namespace nimbora
