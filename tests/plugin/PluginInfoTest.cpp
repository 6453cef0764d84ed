// GetPluginInfo and the settings table of one language build, row by row.

#include "forecast/Units.h"
#include "host/VeskelSDK.h"
#include "lang/nimbora_lang.h"
#include "tests/lang/Iconv.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// C linkage keeps the name unmangled, so the test calls the plug-in's own export. The linker
// matches the name alone, so a changed return type has to be changed here by hand.
extern "C" TPluginInfo* VESKEL_STDCALL GetPluginInfo();

namespace nimbora {
namespace {

// The build's bytes of a text written here in UTF-8.
std::string Build(const char* utf8) {
#if NIMBORA_LANG_RU
    // The plug-in's texts are single-byte, so the UTF-8 literals of this file can't be compared
    // raw: a Cyrillic letter takes two bytes in UTF-8 and one in WINDOWS-1251.
    return test::Iconv(utf8, "UTF-8", "WINDOWS-1251").value();
#else
    // Even the English build needs this, for the degree sign: C2 B0 in UTF-8, the single byte B0
    // in WINDOWS-1252.
    return test::Iconv(utf8, "UTF-8", "WINDOWS-1252").value();
#endif
}

#if NIMBORA_LANG_RU
// The choice is made by the preprocessor, so one language is compiled in. The result is still
// UTF-8 and has to pass through Build before it meets a plug-in text, unless it is plain ASCII
// like the title.
#define CAPTION(ru, en) ru
#else
#define CAPTION(ru, en) en
#endif

// What one settings row must hold, with its texts in UTF-8. An empty Choices means a row without a
// list, for which the plug-in must give a null pointer and a MaxIndex of 0.
struct Row {
    const char* Key;
    std::int32_t Kind;
    // Just the caption's first line; what follows a line break in the plug-in's caption is not
    // compared with this table.
    const char* Caption;
    std::vector<const char*> Choices;
};

// The order is part of what is tested. Keys such as "Caption3" occur many times, so rows are
// matched by index and not by key. A row added or removed changes the count of 53 checked in three
// tests, and one placed before the unit rows also moves their indices 50 to 52.
const std::vector<Row> kExpectedRows = {
    {"Caption3", 26, CAPTION("Основные", "Main"), {}},
    {"Details",
     272,
     CAPTION("Подробный прогноз", "Detailed forecast on"),
     {CAPTION("PDA версия", "PDA"), CAPTION("на 3 дня", "3 days"), CAPTION("на 5 дней", "5 days"),
      CAPTION("на 7 дней", "7 days"), CAPTION("на 10 дней", "10 days")}},
    {"ZOrder",
     272,
     CAPTION("Положение", "Z-Order"),
     {CAPTION("На рабочем столе", "Desktop"), CAPTION("Обычно", "Normal"),
      CAPTION("Поверх всех", "Always on top")}},
    {"FixationMode",
     272,
     CAPTION("Режим фиксации", "Fixation mode"),
     {CAPTION("Снять фиксацию", "Unlock"), CAPTION("Зафиксировать", "Lock"),
      CAPTION("Скрыть при наведении курсора", "Hide on mouse over"),
      CAPTION("Окно-призрак", "Ghost mode")}},
    {"Caption3", 19, CAPTION("Соединение", "Connection settings"), {}},
    {"ProxyAdress", 7, CAPTION("Прокси-сервер(adress:port)", "Proxy Adress"), {}},
    {"ProxyUserName", 7, CAPTION("Логин прокси", "Proxy UserName"), {}},
    {"ProxyPassword", 7, CAPTION("Пароль прокси", "Proxy Password"), {}},
    {"Caption3", 26, CAPTION("Скин", "Skin"), {}},
    {"Transparent", 25, CAPTION("Прозрачность", "Trancparency"), {}},
    {"PicXY", 29, CAPTION("Положение иконки", "Icon XY"), {}},
    {"BackPic", 8, CAPTION("Фоновый рисунок", "Background"), {}},
    {"IconFolder", 9, CAPTION("Папка иконок", "Icons folder"), {}},
    {"Caption1", 19, CAPTION("Блок текста 1", "TextBlock 1"), {}},
    {"font0", 28, CAPTION("Шрифт", "Font"), {}},
    {"format0", 7, CAPTION("Формат текста", "Format"), {}},
    {"TextRect0", 22, CAPTION("Положение текста", "TextRect"), {}},
    {"Caption2", 19, CAPTION("Блок текста 2", "TextBlock 2"), {}},
    {"font1", 28, CAPTION("Шрифт", "Font"), {}},
    {"format1", 7, CAPTION("Формат текста", "Format"), {}},
    {"TextRect1", 22, CAPTION("Положение текста", "TextRect"), {}},
    {"Caption3", 19, CAPTION("Блок текста 3", "TextBlock 3"), {}},
    {"font2", 28, CAPTION("Шрифт", "Font"), {}},
    {"format2", 7, CAPTION("Формат текста", "Format"), {}},
    {"TextRect2", 22, CAPTION("Положение текста", "TextRect"), {}},
    {"Caption3", 19, CAPTION("Подсказка", "Help"), {}},
    {"HintBAck", 8, CAPTION("Фон подсказки", "Background of the hint"), {}},
    {"HintFont", 28, CAPTION("Шрифт подсказки", "Font of the help"), {}},
    {"HintFormat", 7, CAPTION("Формат подсказки", "Format of the help"), {}},
    {"HintRect", 22, CAPTION("Положение текста", "TextRect"), {}},
    {"HintPicXY", 29, CAPTION("Положение маленькой иконки", "HintPicXY"), {}},
    {"HintPicDY", 2, CAPTION("Смещение между иконками", "HintPicDY"), {}},
    {"Caption3", 26, CAPTION("Города", "City"), {}},
    {"tounid", 2, CAPTION("ID города #1", "Town ID #1"), {}},
    {"tounid2", 2, CAPTION("ID города #2", "Town ID #2"), {}},
    {"tounid3", 2, CAPTION("ID города #3", "Town ID #3"), {}},
    {"tounid4", 2, CAPTION("ID города #4", "Town ID #4"), {}},
    {"tounid5", 2, CAPTION("ID города #5", "Town ID #5"), {}},
    {"X", 2, "X", {}},
    {"Y", 2, "Y", {}},
    {"X2", 2, "X", {}},
    {"Y2", 2, "Y", {}},
    {"X3", 2, "X", {}},
    {"Y3", 2, "Y", {}},
    {"X4", 2, "X", {}},
    {"Y4", 2, "Y", {}},
    {"X5", 2, "X", {}},
    {"Y5", 2, "Y", {}},
    {"Caption3", 26, CAPTION("Основные", "Main"), {}},
    {"Caption3", 19, CAPTION("Единицы измерения", "Units"), {}},
    {"TempUnit", 272, CAPTION("Температура", "Temperature"), {"°C (4 °C)", "°F (4 °C / 39 °F)"}},
    {"WindUnit",
     272,
     CAPTION("Скорость ветра", "Wind speed"),
     {CAPTION("м/с (5 м/с)", "m/s (5 m/s)"),
      CAPTION("км/ч (5 м/с / 18 км/ч)", "km/h (5 m/s / 18 km/h)"),
      CAPTION("миль/ч (5 м/с / 11 миль/ч)", "mph (5 m/s / 11 mph)"),
      CAPTION("узлы (5 м/с / 10 уз)", "knots (5 m/s / 10 kn)")}},
    {"PressureUnit",
     272,
     CAPTION("Давление", "Pressure"),
     {CAPTION("мм рт. ст. (760 мм рт. ст.)", "mm Hg (760 mm Hg)"),
      CAPTION("гПа (760 мм рт. ст. / 1013 гПа)", "hPa (760 mm Hg / 1013 hPa)"),
      CAPTION("дюйм рт. ст. (760 мм рт. ст. / 29.92 дюйм рт. ст.)",
              "inHg (760 mm Hg / 29.92 inHg)")}},
};

TEST(PluginInfo, DescribesTheBuild) {
    const TPluginInfo* info = GetPluginInfo();
    ASSERT_NE(info, nullptr);
    // The plug-in must report the same structure size that this test was compiled with, which
    // catches a layout that differs between the two.
    EXPECT_EQ(info->Size, static_cast<std::int32_t>(sizeof(TPluginInfo)));
    EXPECT_STREQ(info->Title, CAPTION("Veskel Nimbora", "Nimbora weather plugin"));
    EXPECT_STREQ(info->Section, "Nimbora");
    EXPECT_EQ(info->ItemCount, 53);
    EXPECT_EQ(GetPluginInfo(), info); // one record, owned by the plug-in

    // The bytes are in the build's code page. The placeholders searched for next are ASCII, so
    // they need no conversion.
    const std::string description = info->Description;
    for (const char* placeholder :
         {"%temperature_unit% - ", "%wind_unit% - ", "%pressure_unit% - "}) {
        // The " - " after each name ties the match to the line that explains the placeholder, not
        // to a mere mention of it.
        EXPECT_NE(description.find(placeholder), std::string::npos) << placeholder;
    }
#if NIMBORA_LANG_RU
    const std::string head = Build("Погодный плагин Nimbora для Veskel v 1.1\r\n\r\n"
                                   "Переменные для вывода текста:\r\n"
                                   "\\n\\r - следующая строка\r\n%town% - населенный пункт\r\n");
    // Searching backwards from position 0 can match at the very start alone, so this reads as
    // "begins with head".
    EXPECT_EQ(description.rfind(head, 0), 0u);
    EXPECT_NE(description.find(Build("%wind_direction% - направление ветра\r\n%relwet% - "
                                     "влажность\r\n%tod% - время суток\r\n"
                                     "%temperature_unit% - единица температуры (°C, °F)\r\n"
                                     "%wind_unit% - единица скорости ветра\r\n"
                                     "%pressure_unit% - единица давления\r\n\r\n")),
              std::string::npos);
    EXPECT_NE(description.find(Build("\r\n\r\nПрогноз погоды предоставлен Nimbora\r\n")),
              std::string::npos);
    EXPECT_NE(description.substr(description.size() - 2), "\r\n"); // no line end at the end
#else
    EXPECT_EQ(description.rfind("Veskel Nimbora weather plugin v1.1\r\n", 0), 0u);
    EXPECT_NE(description.find("\r\n\r\nPowered by Nimbora\r\n"), std::string::npos);
    // The English text ends in an empty line, unlike the Russian one, which must not end in a line
    // break at all.
    EXPECT_EQ(description.substr(description.size() - 4), "\r\n\r\n");
#endif
}

TEST(PluginInfo, SettingsTableMatchesRowByRow) {
    const TPluginInfo* info = GetPluginInfo();
    // Both counts are asserted before the loop, because it indexes the plug-in's rows up to the
    // size of the expected table and nothing else bounds that access.
    ASSERT_EQ(kExpectedRows.size(), 53u);
    ASSERT_EQ(info->ItemCount, 53);
    for (std::size_t i = 0; i < kExpectedRows.size(); ++i) {
        const Row& want = kExpectedRows[i];
        const TSettingItem& row = info->Items[i];
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_STREQ(row.Key, want.Key);
        EXPECT_EQ(row.Kind, want.Kind);
        // The caption's first line; the unit rows carry a note on further lines.
        const std::string caption = row.Caption;
        // For a caption of one line, find gives npos and substr then returns the whole caption.
        EXPECT_EQ(caption.substr(0, caption.find("\r\n")), Build(want.Caption));
        EXPECT_EQ(row.Reserved, 0);
        if (want.Choices.empty()) {
            EXPECT_EQ(row.MaxIndex, 0);
            EXPECT_EQ(row.Choices, nullptr);
            continue;
        }
        // MaxIndex is the last valid index, not a count: the five choices of "Details" give 4.
        EXPECT_EQ(row.MaxIndex, static_cast<std::int32_t>(want.Choices.size()) - 1);
        // A fatal check, as the loop below reads through this pointer.
        ASSERT_NE(row.Choices, nullptr);
        for (std::size_t c = 0; c < want.Choices.size(); ++c) {
            EXPECT_EQ(std::string(row.Choices[c]), Build(want.Choices[c])) << c;
        }
    }
}

// The unit rows say that a unit written into a template stays, and their examples are the
// conversions the windows make.
TEST(PluginInfo, UnitRowsNoteWrittenUnitsAndShowTrueExamples) {
    const TPluginInfo* info = GetPluginInfo();
    ASSERT_EQ(info->ItemCount, 53);
    const struct {
        int Row;
        const char* Placeholder;
        const char* Written;
    } notes[] = {{50, "%temperature_unit%", "°C"},
                 {51, "%wind_unit%", CAPTION("м/с", "m/s")},
                 {52, "%pressure_unit%", CAPTION("мм", "mm")}};
    for (const auto& n : notes) {
        const std::string caption = info->Items[n.Row].Caption;
        const std::size_t lineEnd = caption.find("\r\n");
        // Must be fatal: with npos, the +2 below would wrap round to 1, and most of the caption
        // would pass for the note.
        ASSERT_NE(lineEnd, std::string::npos) << n.Row;
        const std::string note = caption.substr(lineEnd + 2);
        EXPECT_NE(note.find(n.Placeholder), std::string::npos) << note;
        EXPECT_NE(note.find("(" + Build(n.Written) + ")"), std::string::npos) << note;
    }
    // The examples: 4 °C, 5 m/s and 760 mm Hg in each unit.
    const auto example = [&](int row, std::int32_t choice) {
        // Cuts the last number out of an example, so that "km/h (5 m/s / 18 km/h)" gives "18" and
        // "m/s (5 m/s)" gives "5". The search is for a slash followed by a space, which passes
        // over the slashes inside "m/s" and "km/h".
        const std::string text = info->Items[row].Choices[choice];
        // The number after "(" or, beside the feed's unit, after " / ".
        const std::size_t slash = text.rfind("/ ");
        // Either way open is the character just before the number: the space after the slash, or
        // the bracket. The number then runs to the next space.
        const std::size_t open = slash != std::string::npos ? slash + 1 : text.find('(');
        return text.substr(open + 1, text.find(' ', open + 1) - open - 1);
    };
    // The choice index is cast straight to the unit, so the order of the choices must be that of
    // the enum. 4 °C is 39.2 °F, shown as 39.
    for (std::int32_t u = 0; u < kTempUnitCount; ++u) {
        EXPECT_EQ(example(50, u), std::to_string(ConvertTemperature(4, static_cast<TempUnit>(u))));
    }
    for (std::int32_t u = 0; u < kWindUnitCount; ++u) {
        // The examples are rounded, not cut: 5 m/s is about 9.72 knots and the row says 10, while
        // 11.18 mph becomes 11.
        EXPECT_EQ(example(51, u), std::to_string(ConvertWind(5, static_cast<WindUnit>(u))));
    }
    for (std::int32_t u = 0; u < kPressureUnitCount; ++u) {
        // Pressure is compared as text because its decimals depend on the unit: 1013 for hPa, but
        // 29.92 for inHg.
        EXPECT_EQ(example(52, u), ConvertedPressureText(760, static_cast<PressureUnit>(u)));
    }
}

TEST(PluginInfo, DetailTemplatesHoldOneTownNumber) {
    const char* const paths[] = {"/e%d.htm", "/towns/%d.htm", "/towns5/%d.htm", "/towns7/%d.htm",
                                 "/mtowns/%d.htm"};
    for (int i = 0; i < 5; ++i) {
        const std::string t = DetailTemplates[i];
        EXPECT_EQ(t.rfind("http://", 0), 0u) << t;
        EXPECT_EQ(t.substr(t.size() - std::strlen(paths[i])), paths[i]);
        // The two searches also agree when there is no percent sign, both giving npos; the path
        // check above excludes that case.
        EXPECT_EQ(t.find('%'), t.rfind('%')) << t; // a single placeholder
    }
}

} // namespace
} // namespace nimbora
