// The units of the templates in one build (compiled once per text unit): the conversions of
// the feed's values with their rounding at the ends of the feed's range, the labels in the
// build's code page, and the default template read in other units.

#include "forecast/DefaultTemplate.h"
#include "forecast/FormatForecast.h"
#include "forecast/ParseForecasts.h"
#include "lang/nimbora_lang.h"
#include "tests/lang/BuildCodePage.h"
#include "tests/support/Files.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>

namespace nimbora {
namespace {

using test::InCodePage;

#if NIMBORA_LANG_RU
// The tests pick wind and pressure labels by the numeric value of the unit's enum, so the order in
// these arrays must follow WindUnit and PressureUnit. For temperature, 0 is Celsius and 1 is
// Fahrenheit.
const char* const kTempLabels[] = {"°C", "°F"};
const char* const kWindLabels[] = {"м/с", "км/ч", "миль/ч", "уз"};
const char* const kPressureLabels[] = {"мм рт. ст.", "гПа", "дюйм рт. ст."};
// The sample day converted: -4 °C is 24.8 °F, shown as 25, and -2 °C is 28.4 °F, shown as 28. 744
// mm / 25.4 gives 29.29 inches, and 6 m/s is about 13.4 mph, shown as 13.
constexpr const char* kImperialDay = "18/12 Пт, день:\rоблачно,снег, 25..28 °F, Давление: 29.29 "
                                     "дюйм рт. ст.\rВлажность: 86%, Ветер С-З, 13 миль/ч";
// Pressure and wind keep the feed's values and also the template's own literals, so the pressure
// unit stays the short one and not the longer label from kPressureLabels.
constexpr const char* kFahrenheitOnlyDay = "18/12 Пт, день:\rоблачно,снег, 25..28 °F, Давление: "
                                           "744 мм\rВлажность: 86%, Ветер С-З, 6 м/с";
#else
const char* const kTempLabels[] = {"°C", "°F"};
const char* const kWindLabels[] = {"m/s", "km/h", "mph", "kn"};
const char* const kPressureLabels[] = {"mm Hg", "hPa", "inHg"};
constexpr const char* kImperialDay = "18/12 Fri, day:\rcloudy,snow, 25..28 °F, pressure: 29.29 "
                                     "inHg\rrelwet: 86%, wind N-W, 13 mph";
constexpr const char* kFahrenheitOnlyDay =
    "18/12 Fri, day:\rcloudy,snow, 25..28 °F, pressure: 744 mm\rrelwet: 86%, wind N-W, 6 m/s";
#endif

// Formats one forecast with an empty TForecasts, which is enough for templates that use only the
// forecast's own values and the unit labels.
std::string Format(std::string_view tmpl, const TForecast& p, const TUnits& units) {
    return FormatForecast(tmpl, TForecasts{}, p, units);
}

struct Case {
    std::int32_t Feed;
    const char* Shown;
};

TEST(Units, TemperatureConvertsAndRoundsAtTheEnds) {
    // The value is C * 9 / 5 + 32 rounded to the nearest whole number: 37 gives 98.6, shown as 99.
    // -18 gives -0.4, which must show as 0 without a minus sign. The two INT limits leave the
    // 32-bit range once converted, so the arithmetic needs a wider type.
    const Case fahrenheit[] = {{-99, "-146"},
                               {-40, "-40"},
                               {-18, "0"},
                               {-17, "1"},
                               {-1, "30"},
                               {0, "32"},
                               {1, "34"},
                               {37, "99"},
                               {99, "210"},
                               {INT_MIN, "-3865470534"},
                               {INT_MAX, "3865470597"}};
    for (const Case& c : fahrenheit) {
        TForecast p;
        p.TemperatureMin = c.Feed;
        p.TemperatureMax = c.Feed;
        EXPECT_EQ(Format("%temperature_min% %temperature_max% %temperature_unit%", p,
                         {TempUnit::Fahrenheit}),
                  std::string(c.Shown) + " " + c.Shown + " " + InCodePage(kTempLabels[1]))
            << c.Feed;
        // With default units the same value must come out untouched, INT_MIN and INT_MAX included.
        EXPECT_EQ(Format("%temperature_min% %temperature_unit%", p, {}),
                  std::to_string(c.Feed) + " " + InCodePage(kTempLabels[0]));
    }
}

TEST(Units, TemperatureAverageIsOfTheConvertedValues) {
    struct Pair {
        std::int32_t Min, Max;
        const char* Average;
    };
    // -99 °C is -146 °F and -97 °C -143 °F: -144.5 truncates toward zero. -18 °C and -1 °C
    // average -9 °C (15.8 °F), but of the shown 0 °F and 30 °F it is 15.
    const Pair pairs[] = {{-99, -97, "-144"}, {-18, -1, "15"}, {99, 99, "210"}};
    for (const Pair& c : pairs) {
        TForecast p;
        p.TemperatureMin = c.Min;
        p.TemperatureMax = c.Max;
        EXPECT_EQ(Format("%temperature_average%", p, {TempUnit::Fahrenheit}), c.Average)
            << c.Min << ".." << c.Max;
    }
}

TEST(Units, WindConvertsAndRoundsAtTheEnds) {
    struct WindCase {
        WindUnit Unit;
        Case Values[5];
    };
    // Rounding is to the nearest whole number in both directions: 3 m/s is 6.71 mph, shown as 7,
    // while 5 m/s is 11.18, shown as 11. A value of -1 is not a speed to convert and must stay -1
    // in each unit; converted, it would show as -4 km/h or -2 mph.
    const WindCase cases[] = {
        {WindUnit::MetresPerSecond, {{0, "0"}, {1, "1"}, {5, "5"}, {100, "100"}, {-1, "-1"}}},
        {WindUnit::KilometresPerHour, {{0, "0"}, {1, "4"}, {5, "18"}, {100, "360"}, {-1, "-1"}}},
        {WindUnit::MilesPerHour, {{1, "2"}, {3, "7"}, {5, "11"}, {100, "224"}, {-1, "-1"}}},
        {WindUnit::Knots, {{1, "2"}, {3, "6"}, {5, "10"}, {100, "194"}, {-1, "-1"}}},
    };
    for (const WindCase& unitCase : cases) {
        const auto index = static_cast<std::size_t>(unitCase.Unit);
        for (const Case& c : unitCase.Values) {
            TForecast p;
            p.WindMin = c.Feed;
            p.WindMax = c.Feed;
            TUnits units;
            units.Wind = unitCase.Unit;
            EXPECT_EQ(Format("%wind_min%-%wind_max% %wind_unit%", p, units),
                      std::string(c.Shown) + "-" + c.Shown + " " + InCodePage(kWindLabels[index]))
                << "unit " << index << ", " << c.Feed << " m/s";
        }
    }
    // The largest feed value becomes more than twice as large in mph and no longer fits 32 bits.
    TForecast p;
    p.WindMax = INT_MAX;
    EXPECT_EQ(Format("%wind_max%", p, {TempUnit::Celsius, WindUnit::MilesPerHour}), "4803792069");
}

TEST(Units, PressureConvertsAndRoundsAtTheEnds) {
    struct PressureCase {
        PressureUnit Unit;
        Case Values[6];
    };
    // Hectopascals round to whole numbers: 700 mm is 933.25, shown as 933, and 999 mm is 1331.89,
    // shown as 1332. Inches carry exactly two decimals, trailing zeros included: 5 / 25.4 is
    // 0.197, shown as 0.20, and 254 gives 10.00.
    const PressureCase cases[] = {
        {PressureUnit::MillimetresOfMercury,
         {{0, "0"}, {1, "1"}, {5, "5"}, {760, "760"}, {999, "999"}, {-1, "-1"}}},
        {PressureUnit::Hectopascals,
         {{0, "0"}, {1, "1"}, {700, "933"}, {760, "1013"}, {999, "1332"}, {-1, "-1"}}},
        {PressureUnit::InchesOfMercury,
         {{0, "0.00"}, {1, "0.04"}, {5, "0.20"}, {254, "10.00"}, {760, "29.92"}, {999, "39.33"}}},
    };
    for (const PressureCase& unitCase : cases) {
        const auto index = static_cast<std::size_t>(unitCase.Unit);
        for (const Case& c : unitCase.Values) {
            TForecast p;
            p.PressureMin = c.Feed;
            p.PressureMax = c.Feed;
            TUnits units;
            units.Pressure = unitCase.Unit;
            EXPECT_EQ(Format("%pressure_min%/%pressure_max% %pressure_unit%", p, units),
                      std::string(c.Shown) + "/" + c.Shown + " " +
                          InCodePage(kPressureLabels[index]))
                << "unit " << index << ", " << c.Feed << " mm Hg";
        }
    }
    TForecast p;
    p.PressureMax = -1; // missing, in any unit
    EXPECT_EQ(Format("%pressure_max%", p,
                     {TempUnit::Celsius, WindUnit::MetresPerSecond, PressureUnit::InchesOfMercury}),
              "-1");
    // 2147483647 / 25.4 is about 84546600.276. Counted in hundredths, that is past the 32-bit
    // range.
    p.PressureMax = INT_MAX;
    EXPECT_EQ(Format("%pressure_max%", p,
                     {TempUnit::Celsius, WindUnit::MetresPerSecond, PressureUnit::InchesOfMercury}),
              "84546600.28");
}

TEST(Units, LabelsAreReplacedEverywhereButInTheTownName) {
    TForecasts f;
    // The shown town name itself looks like a placeholder. It must come through literally, so text
    // put in for %town% may not be searched for unit labels afterwards. The two placeholders
    // before it show that each occurrence in the template is replaced, not just the first.
    f.Town = "%25wind_unit%25";
    f.ShownTown = "%wind_unit%"; // as the reader decodes it
    TForecast p;
    const TUnits imperial{TempUnit::Fahrenheit, WindUnit::MilesPerHour,
                          PressureUnit::InchesOfMercury};
    EXPECT_EQ(FormatForecast("%wind_unit%/%wind_unit% %town%", f, p, imperial),
              InCodePage(kWindLabels[2]) + "/" + InCodePage(kWindLabels[2]) + " %wind_unit%");
}

TEST(Units, DefaultTemplateReadsItsLiteralsAsLabels) {
    const std::string text = test::ReadFile(std::string(NIMBORA_SAMPLES_DIR) + "/forecast-ru.xml");
    TForecasts f;
    ASSERT_TRUE(ParseForecasts(text, 0, f));
    const TForecast& day = *f.DayForecast();

    // The feed's units: the default template byte for byte.
    EXPECT_EQ(TemplateInUnits(DefaultTextFormat, TUnits{}), DefaultTextFormat);
    // The same units go to both calls below: TemplateInUnits settles which literals become labels,
    // and FormatForecast converts the values. Passing different units would put a label beside a
    // number of another unit.
    const TUnits imperial{TempUnit::Fahrenheit, WindUnit::MilesPerHour,
                          PressureUnit::InchesOfMercury};
    EXPECT_EQ(FormatForecast(TemplateInUnits(DefaultTextFormat, imperial), f, day, imperial),
              InCodePage(kImperialDay));
    // Only the literal of a changed unit is read as its label.
    const TUnits fahrenheit{TempUnit::Fahrenheit};
    // Wind and Pressure are left out of the initializer and keep their defaults, the feed's units,
    // so their literals and numbers must stay as they are.
    EXPECT_EQ(FormatForecast(TemplateInUnits(DefaultTextFormat, fahrenheit), f, day, fahrenheit),
              InCodePage(kFahrenheitOnlyDay));
    // A template someone wrote keeps its literal unit.
    const std::string own = InCodePage("%temperature_max% °C");
    // The text holds the same °C as the default template and the units ask for Fahrenheit, yet it
    // must come back byte for byte. A user's literal is therefore never swapped, even where the
    // number beside it is converted.
    EXPECT_EQ(TemplateInUnits(own, imperial), own);
}

} // namespace
} // namespace nimbora
