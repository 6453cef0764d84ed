// The texts of one build, compiled once per text unit (NIMBORA_LANG_RU 1 or 0). Expected
// texts are written here in UTF-8 and brought into the build's code page by the C library,
// independently of the unit's own transcoding.

#include "forecast/FormatForecast.h"
#include "forecast/ParseForecasts.h"
#include "lang/AcceptLanguage.h"
#include "lang/NameTables.h"
#include "lang/nimbora_lang.h"
#include "tests/lang/BuildCodePage.h"
#include "tests/support/Files.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace nimbora {
namespace {

using test::InCodePage;
using test::kCodePage;

#if NIMBORA_LANG_RU
// Sunday stands first and a forecast's Weekday counts from 1, so Weekday 1 is entry 0 and Weekday
// 7 is entry 6.
const std::vector<std::string> kWeekdays = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
const std::vector<std::string> kDirections = {"С", "С-В", "В", "Ю-В", "Ю", "Ю-З", "З", "С-З"};
const std::vector<std::string> kTimesOfDay = {"ночь", "утро", "день", "вечер"};
// Cloudiness and Precipitation both index this one table from 0, so Precipitation 10 is the last
// entry. Snow stands at both 6 and 7; dropping one would shift the later entries and break the
// size check.
const std::vector<std::string> kPhenomena = {"ясно",  "малооблачно", "облачно",    "пасмурно",
                                             "дождь", "ливень",      "снег",       "снег",
                                             "гроза", "нет данных",  "без осадков"};
constexpr const char* kAcceptLanguage = "Accept-Language: ru\r\n";
// The strings are raw, so \n\r is four characters here, not two control characters. In the
// formatted sample each such group comes out as a single carriage return. The last percent sign of
// %relwet%% is plain text, which gives "86%".
constexpr const char* kDefaultTextFormat =
    R"(%day%/%month% %weekday%, %tod%:\n\r%cloudiness%,%precipitation%, )"
    R"(%temperature_min%..%temperature_max% °C, Давление: %pressure_max% мм\n\r)"
    R"(Влажность: %relwet%%, Ветер %wind_direction%, %wind_max% м/с)";
constexpr const char* kSampleDay = "18/12 Пт, день:\rоблачно,снег, -4..-2 °C, Давление: 744 мм\r"
                                   "Влажность: 86%, Ветер С-З, 6 м/с";
#else
const std::vector<std::string> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const std::vector<std::string> kDirections = {"N", "N-O", "O", "S-O", "S", "S-W", "W", "N-W"};
const std::vector<std::string> kTimesOfDay = {"night", "morning", "day", "evening"};
const std::vector<std::string> kPhenomena = {
    "clear", "mostly clear",  "cloudy",  "dreary",          "rain", "showers", "snow",
    "snow",  "thunderstorms", "no data", "no precipitation"};
constexpr const char* kAcceptLanguage = "Accept-Language: en\r\n";
// The placeholders and their order are those of the Russian template, so both builds show the same
// numbers for the sample and differ only in words.
constexpr const char* kDefaultTextFormat =
    R"(%day%/%month% %weekday%, %tod%:\n\r%cloudiness%,%precipitation%, )"
    R"(%temperature_min%..%temperature_max% °C, pressure: %pressure_max% mm\n\r)"
    R"(relwet: %relwet%%, wind %wind_direction%, %wind_max% m/s)";
constexpr const char* kSampleDay =
    "18/12 Fri, day:\rcloudy,snow, -4..-2 °C, pressure: 744 mm\rrelwet: 86%, wind N-W, 6 m/s";
#endif
// Both builds show the service's Russian condition texts.
const std::vector<std::string> kConditions = {"Ясно",
                                              "Малооблачно",
                                              "Облачно",
                                              "Пасмурно",
                                              "Переменная облачность, дождь",
                                              "Пасмурно, дождь",
                                              "Переменная облачность, снег",
                                              "Пасмурно, снег",
                                              "Гроза"};

// N is deduced from the array itself, so a table with an entry too many or too few is caught. The
// size check has to end the function before utf8 is indexed.
template <std::size_t N>
void ExpectTable(const char* const (&table)[N], const std::vector<std::string>& utf8,
                 const char* codePage = kCodePage) {
    ASSERT_EQ(N, utf8.size());
    for (std::size_t i = 0; i < N; ++i) {
        // The std::string on the right makes this a comparison of characters, not of pointers.
        EXPECT_EQ(table[i], InCodePage(utf8[i], codePage)) << "entry " << i << ": " << utf8[i];
    }
}

TEST(LanguageTexts, NameTablesHoldTheBuildsBytes) {
    ExpectTable(WeekdayNames, kWeekdays);
    ExpectTable(DirectionNames, kDirections);
    ExpectTable(TimeOfDayNames, kTimesOfDay);
    ExpectTable(PhenomenaNames, kPhenomena);
    // These texts are Cyrillic in the English build too. Its default CP1252 has no form for them,
    // and InCodePage would fail the test.
    ExpectTable(ConditionTexts, kConditions, "CP1251");
    // Bytes spelled out here pass through neither iconv nor the UTF-8 literals above, so they also
    // catch an error that both sides of the table comparison would share.
    EXPECT_STREQ(ConditionTexts[4], "\xcf\xe5\xf0\xe5\xec\xe5\xed\xed\xe0\xff\x20\xee\xe1\xeb"
                                    "\xe0\xf7\xed\xee\xf1\xf2\xfc\x2c\x20\xe4\xee\xe6\xe4\xfc");
#if NIMBORA_LANG_RU
    EXPECT_STREQ(WeekdayNames[0], "\xc2\xf1");
    EXPECT_STREQ(PhenomenaNames[10], "\xe1\xe5\xe7\x20\xee\xf1\xe0\xe4\xea\xee\xe2");
#else
    EXPECT_STREQ(WeekdayNames[0], "Sun");
#endif
}

TEST(LanguageTexts, HeaderLineAndDefaultTemplate) {
    EXPECT_STREQ(AcceptLanguageLine, kAcceptLanguage);
    EXPECT_EQ(DefaultTextFormat, InCodePage(kDefaultTextFormat));
    // The literal is split because C is a hexadecimal digit and would otherwise be read as part of
    // the escape. The degree sign is byte B0 in both code pages.
    EXPECT_NE(std::string(DefaultTextFormat)
                  .find("\xb0"
                        "C"),
              std::string::npos);
}

TEST(LanguageTexts, DefaultTemplateOfTheSampleFeed) {
    const std::string text = test::ReadFile(std::string(NIMBORA_SAMPLES_DIR) + "/forecast-ru.xml");
    TForecasts f;
    ASSERT_TRUE(ParseForecasts(text, 0, f));
    // The pointer is dereferenced below, so a null must end the test here.
    ASSERT_NE(f.DayForecast(), nullptr);
    EXPECT_EQ(FormatForecast(DefaultTextFormat, f, *f.DayForecast()), InCodePage(kSampleDay));
}

TEST(LanguageTexts, PlaceholdersOfTheEdgeCases) {
    TForecasts f;
    TForecast p;
    p.Weekday = 1;
    p.Condition = 4;
    p.Precipitation = 10;
    p.Cloudiness = 3;
    // The expected text is joined from pieces because the condition is in CP1251 in either build
    // while the rest follows the build's code page. In the English build one result therefore
    // mixes both.
    EXPECT_EQ(FormatForecast("%weekday%|%cl_pr%|%precipitation%|%cloudiness%", f, p),
              InCodePage(kWeekdays[0] + "|") + InCodePage(kConditions[4], "CP1251") +
                  InCodePage("|" + kPhenomena[10] + "|" + kPhenomena[3]));
    // The last weekday and the first condition: Condition counts from 0, unlike Weekday.
    p.Weekday = 7;
    p.Condition = 0;
    EXPECT_EQ(FormatForecast("%weekday% %cl_pr%", f, p),
              InCodePage(kWeekdays[6] + " ") + InCodePage(kConditions[0], "CP1251"));
}

} // namespace
} // namespace nimbora
