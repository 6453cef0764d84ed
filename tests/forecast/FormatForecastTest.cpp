// Language-independent behaviour of the template expansion; the texts of each build are
// checked in tests/plugin.

#include "forecast/FormatForecast.h"
#include "base/text/UrlText.h"
#include "forecast/TownName.h"
#include "lang/NameTables.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>

namespace nimbora {
namespace {

// The values are positional, so they must follow the member order of TForecast, where each maximum
// comes before its minimum: 6, 4 is wind up to 6 and down to 4. Several tests below spell out
// these numbers in their expected texts.
TForecast SamplePeriod() {
    return TForecast{18, 12, 2026, 15, 6, 2, 2, 6, 0, 0, 744, 742, -2, -4, 6, 4, 7, 86, 6, 6};
}

// DecodeTown works on the Town text already in f, so the name has to be assigned first. The name
// is given in its URL-encoded form.
TForecasts Town(std::string name, TDateTime loaded = 0) {
    TForecasts f;
    f.Town = std::move(name);
    DecodeTown(f, std::nullopt, text::CodePage::Windows1252);
    f.Loaded = loaded;
    return f;
}

std::string Format(std::string_view tmpl, const TForecast& p = SamplePeriod(),
                   const TForecasts& f = Town("Omsk")) {
    return FormatForecast(tmpl, f, p);
}

TEST(FormatForecast, ReplacesEachPlaceholderOnceInStepOrder) {
    struct Case {
        const char* Tmpl;
        std::string Expected;
    };
    // Most placeholders are replaced at their first occurrence only, while the line-break escape,
    // "%town%" and "%loaded%" are replaced wherever they occur. The raw strings hold backslashes
    // and letters, not control characters. Weekday 6 shows WeekdayNames[5] because weekdays count
    // from 1, and a load time of 0 is the TDateTime day zero, 30.12.1899.
    const Case cases[] = {
        {"plain text", "plain text"},
        {R"(a\n\rb\n\r)", "a\rb\r"},
        {R"(a\r\nb)", R"(a\r\nb)"}, // the other order is no escape
        {"%day%.%month%.%year% %hour%h", "18.12.2026 15h"},
        {"%day% %day%", "18 %day%"},
        {"%Day% %DAY%", "%Day% %DAY%"},
        {"%relwet%%", "86%"},
        {"%%day%%", "%18%"},
        {"%pressure_max%/%pressure_min% %temperature_max%/%temperature_min%", "744/742 -2/-4"},
        {"%wind_min%-%wind_max%", "4-6"},
        {"%temperature_average%", "-3"},
        {"%town% %town%", "Omsk Omsk"},
        {"%loaded%|%loaded%", "30.12.1899 00:00|30.12.1899 00:00"},
        {"%weekday%", WeekdayNames[5]},
        {"%cl_pr%", ConditionTexts[6]},
        {"%cloudiness%/%precipitation%", std::string(PhenomenaNames[2]) + "/" + PhenomenaNames[6]},
        {"%wind_direction%", DirectionNames[7]},
        {"%tod%", TimeOfDayNames[2]},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.Tmpl), c.Expected) << c.Tmpl;
    }
}

TEST(FormatForecast, AveragesTowardZeroWithoutOverflow) {
    struct Case {
        std::int32_t Max, Min;
        const char* Average;
    };
    // The half is dropped toward zero: 5 and -2 sum to 3, giving 1, and -1 and -4 sum to -5,
    // giving -2. The INT_MAX and INT_MIN pairs have sums that do not fit in 32 bits, except the
    // mixed pair, whose sum of -1 gives 0.
    const Case cases[] = {
        {5, -2, "1"},
        {-1, -4, "-2"},
        {3, 4, "3"},
        {-1, -1, "-1"},
        {INT_MAX, INT_MAX, "2147483647"},
        {INT_MIN, INT_MIN, "-2147483648"},
        {INT_MAX, INT_MIN, "0"},
    };
    for (const Case& c : cases) {
        TForecast p = SamplePeriod();
        p.TemperatureMax = c.Max;
        p.TemperatureMin = c.Min;
        EXPECT_EQ(Format("%temperature_average%", p), c.Average) << c.Max << " " << c.Min;
    }
}

TEST(FormatForecast, WritesAnIndexOutsideItsTableAsTheNumber) {
    // Each value lies just outside its table or at an integer limit. Weekday 0 is outside too,
    // since its names belong to 1 through 7. Condition is a byte and must still come out as
    // digits, so 255 is written as "255" and not as a character.
    TForecast p = SamplePeriod();
    p.Weekday = -1;
    p.Condition = 9;
    p.Cloudiness = 11;
    p.Precipitation = INT_MIN;
    p.WindDirection = 8;
    p.Tod = 4;
    EXPECT_EQ(Format("%weekday%|%cl_pr%|%cloudiness%|%precipitation%|%wind_direction%|%tod%", p),
              "-1|9|11|-2147483648|8|4");
    p.Weekday = 0;
    p.Condition = 255;
    p.Cloudiness = -1;
    p.Tod = INT_MAX;
    EXPECT_EQ(Format("%weekday% %cl_pr% %cloudiness% %tod%", p), "0 255 -1 2147483647");
    // The first and last entries of each table are reachable.
    p = SamplePeriod();
    p.Weekday = 7;
    p.WindDirection = 0;
    p.Precipitation = 10;
    p.Tod = 3;
    EXPECT_EQ(Format("%weekday%|%wind_direction%|%precipitation%|%tod%", p),
              std::string(WeekdayNames[6]) + "|" + DirectionNames[0] + "|" + PhenomenaNames[10] +
                  "|" + TimeOfDayNames[3]);
}

TEST(FormatForecast, DecodesTheTownAndFormatsTheLoadTime) {
    const TDateTime loaded = EncodeDateTime(2026, 12, 18, 9, 5, 0);
    struct Case {
        const char* Town;
        const char* Tmpl;
        const char* Expected;
    };
    // The results pin the order of the steps. A town that decodes to "%day%" stays as it is
    // because the day step has already run, whereas one that decodes to "%loaded%" is expanded by
    // the step that follows the town.
    const Case cases[] = {
        {"New+York", "%town%", "New York"},
        {"100%%", "%town%", "100%"},
        {"%CC%EE", "%town%", "\xcc\xee"},
        // Inserted once per "%town%" and not searched again...
        {"a%25town%25b", "%town%/%town%", "a%town%b/a%town%b"},
        // ...but a later step still sees it.
        {"at+%25loaded%25", "%town%", "at 18.12.2026 09:05"},
        {"%25day%25", "%town%", "%day%"},
        {"X", "%loaded%", "18.12.2026 09:05"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Format(c.Tmpl, SamplePeriod(), Town(c.Town, loaded)), c.Expected) << c.Town;
    }
}

TEST(FormatForecast, ATownThatCannotBeDecodedFailsEveryCall) {
    for (const char* tmpl : {"%town%", "no placeholder", ""}) {
        try {
            // The town is built inside the try block, so an error raised while building it counts
            // the same as one raised by the expansion. Position 5 counts from 1 and points at the
            // percent sign after the four letters of "Omsk".
            Format(tmpl, SamplePeriod(), Town("Omsk%4"));
            ADD_FAILURE() << tmpl;
        } catch (const text::UrlDecodeError& e) {
            EXPECT_STREQ(e.what(), "Error decoding URL style (%XX) encoded string at position 5");
        }
    }
    EXPECT_THROW(Format("x", SamplePeriod(), Town("%G1")), text::UrlDecodeError);
}

TEST(FormatForecast, ALoadTimeThatNamesNoDateFailsOnlyWhereItIsShown) {
    // Not-a-number stands for no date at all. A template without "%loaded%" must still expand, so
    // the time may be converted only when the placeholder is present.
    const TForecasts f = Town("Omsk", std::nan(""));
    EXPECT_EQ(Format("%town%", SamplePeriod(), f), "Omsk");
    EXPECT_THROW(Format("%loaded%", SamplePeriod(), f), DateTimeError);
}

} // namespace
} // namespace nimbora
