// The settings table, part of both text units: one entry per row with its key, kind, the
// build's caption and, for a list, its choices. Compiled once per build; CAPTION picks the
// build's text.

#include "lang/SettingItems.h"

#include "lang/AnsiText.h"

#include <cstddef>
#include <cstdint>

#if !defined(NIMBORA_LANG_RU)
#error "NIMBORA_LANG_RU chooses the build's captions"
#elif NIMBORA_LANG_RU
// The unselected argument disappears during preprocessing, so its literal is never transcoded: a
// Russian text with a character Windows-1251 lacks stops the Russian build and goes unnoticed in
// the English one. Compile both after editing captions.
#define CAPTION(ru, en) ru
#else
// Taken when NIMBORA_LANG_RU is defined as 0. English captions in plain ASCII need no suffix,
// since those bytes are the same in Windows-1252; one with any other character must be a u8
// literal with _cp1252.
#define CAPTION(ru, en) en
#endif

namespace nimbora {

// The order runs parallel to DetailTemplates: index 0 is the PDA page, 2 pairs "5 days" with
// towns5 and 3 pairs "7 days" with towns7. Reordering one array alone breaks that match. The
// extern declaration in the included header gives this const array external linkage; without it
// the array would be local to this unit.
const char* const DetailsChoices[5] = {
    CAPTION(u8"PDA версия"_cp1251, "PDA"),     CAPTION(u8"на 3 дня"_cp1251, "3 days"),
    CAPTION(u8"на 5 дней"_cp1251, "5 days"),   CAPTION(u8"на 7 дней"_cp1251, "7 days"),
    CAPTION(u8"на 10 дней"_cp1251, "10 days"),
};

// A choice is known by its position, so a new caption in the middle would shift the meaning of the
// later indexes. Index 0, the desktop, agrees with the z-order 0 noted at VWF_DESKTOP.
const char* const ZOrderChoices[3] = {
    CAPTION(u8"На рабочем столе"_cp1251, "Desktop"),
    CAPTION(u8"Обычно"_cp1251, "Normal"),
    CAPTION(u8"Поверх всех"_cp1251, "Always on top"),
};

// One list row offers these as alternatives, so a single choice is made among them, although the
// window library has separate flag bits for locked, hide on hover and ghost.
const char* const FixationChoices[4] = {
    CAPTION(u8"Снять фиксацию"_cp1251, "Unlock"),
    CAPTION(u8"Зафиксировать"_cp1251, "Lock"),
    CAPTION(u8"Скрыть при наведении курсора"_cp1251, "Hide on mouse over"),
    CAPTION(u8"Окно-призрак"_cp1251, "Ghost mode"),
};

// The degree sign is not ASCII, so the English texts are transcoded here too. The example is
// rounded: 4 * 9 / 5 + 32 = 39.2, shown as 39.
const char* const TempUnitChoices[2] = {
    CAPTION(u8"°C (4 °C)"_cp1251, u8"°C (4 °C)"_cp1252),
    CAPTION(u8"°F (4 °C / 39 °F)"_cp1251, u8"°F (4 °C / 39 °F)"_cp1252),
};

const char* const WindUnitChoices[4] = {
    CAPTION(u8"м/с (5 м/с)"_cp1251, "m/s (5 m/s)"),
    CAPTION(u8"км/ч (5 м/с / 18 км/ч)"_cp1251, "km/h (5 m/s / 18 km/h)"),
    CAPTION(u8"миль/ч (5 м/с / 11 миль/ч)"_cp1251, "mph (5 m/s / 11 mph)"),
    CAPTION(u8"узлы (5 м/с / 10 уз)"_cp1251, "knots (5 m/s / 10 kn)"),
};

// The examples start from 760 mm Hg: about 1013.25 hPa, and 760 / 25.4 = 29.92 inches, which keeps
// two decimals.
const char* const PressureUnitChoices[3] = {
    CAPTION(u8"мм рт. ст. (760 мм рт. ст.)"_cp1251, "mm Hg (760 mm Hg)"),
    CAPTION(u8"гПа (760 мм рт. ст. / 1013 гПа)"_cp1251, "hPa (760 mm Hg / 1013 hPa)"),
    CAPTION(u8"дюйм рт. ст. (760 мм рт. ст. / 29.92 дюйм рт. ст.)"_cp1251,
            "inHg (760 mm Hg / 29.92 inHg)"),
};

namespace {

// A caption's lines after the first are the row's note, which the dialog shows as its tooltip.
#define UNIT_NOTE_RU(what, written)                                                                                                      \
    u8"\r\nЧисла и %" what "_unit% в шаблонах следуют этому выбору; единица, написанная в " \
    u8"шаблоне вручную (" written "), остаётся как есть."
// Both parameters must be string literals, because the pieces are joined by literal concatenation:
// "wind" yields %wind_unit%. The space before each parameter is needed, or its name would be read
// as a literal suffix of the preceding quote. At the point of use the closing ""_cp1252 applies
// its suffix to the whole joined text, caption included.
#define UNIT_NOTE_EN(what, written)                                                                \
    u8"\r\nThe numbers and %" what "_unit% of the templates follow this choice; a unit written "   \
    u8"into a template by hand (" written ") stays as written."

// Stores the pointers without copying the texts, so key and caption must outlive the table;
// literals and transcoded captions do.
constexpr TSettingItem Row(const char* key, TSettingKind kind, const char* caption) {
    // Values follow the field order of TSettingItem. Reserved and MaxIndex are 0 and Choices is
    // null, so only a row of kind skList has choices to read.
    return TSettingItem{key, kind, caption, 0, 0, nullptr};
}

// A list row: MaxIndex follows from the choices, so the two cannot disagree.
template <std::size_t N>
constexpr TSettingItem List(const char* key, const char* caption, const char* const (&choices)[N]) {
    // Taking the array by reference keeps its length N; a plain pointer would lose it.
    // DetailsChoices has N = 5, so MaxIndex becomes 4.
    return TSettingItem{key, skList, caption, 0, static_cast<std::int32_t>(N - 1), choices};
}

} // namespace

// Order matters, as headings introduce the rows after them. Too many rows fail to compile, but too
// few leave zeroed rows with null keys at the end, so change kSettingItemCount together with the
// table. Heading keys repeat, while the keys of value rows are unique and must keep their exact
// spelling to match stored values. Text blocks number their keys from 0 (font0 under block 1),
// whereas the first town has no number and the next starts at 2.
const TSettingItem SettingItems[kSettingItemCount] = {
    Row("Caption3", skSectionHeading, CAPTION(u8"Основные"_cp1251, "Main")), // 0
    List("Details", CAPTION(u8"Подробный прогноз"_cp1251, "Detailed forecast on"), DetailsChoices),
    List("ZOrder", CAPTION(u8"Положение"_cp1251, "Z-Order"), ZOrderChoices),
    List("FixationMode", CAPTION(u8"Режим фиксации"_cp1251, "Fixation mode"), FixationChoices),
    Row("Caption3", skGroupHeading, CAPTION(u8"Соединение"_cp1251, "Connection settings")), // 4
    Row("ProxyAdress", skText, CAPTION(u8"Прокси-сервер(adress:port)"_cp1251, "Proxy Adress")),
    Row("ProxyUserName", skText, CAPTION(u8"Логин прокси"_cp1251, "Proxy UserName")),
    Row("ProxyPassword", skText, CAPTION(u8"Пароль прокси"_cp1251, "Proxy Password")),
    Row("Caption3", skSectionHeading, CAPTION(u8"Скин"_cp1251, "Skin")), // 8
    Row("Transparent", skTransparency, CAPTION(u8"Прозрачность"_cp1251, "Trancparency")),
    Row("PicXY", skPoint, CAPTION(u8"Положение иконки"_cp1251, "Icon XY")),
    Row("BackPic", skPictureFile, CAPTION(u8"Фоновый рисунок"_cp1251, "Background")),
    Row("IconFolder", skFolder, CAPTION(u8"Папка иконок"_cp1251, "Icons folder")),
    Row("Caption1", skGroupHeading, CAPTION(u8"Блок текста 1"_cp1251, "TextBlock 1")), // 13
    Row("font0", skFont, CAPTION(u8"Шрифт"_cp1251, "Font")),
    Row("format0", skText, CAPTION(u8"Формат текста"_cp1251, "Format")),
    Row("TextRect0", skRectangle, CAPTION(u8"Положение текста"_cp1251, "TextRect")),
    Row("Caption2", skGroupHeading, CAPTION(u8"Блок текста 2"_cp1251, "TextBlock 2")), // 17
    Row("font1", skFont, CAPTION(u8"Шрифт"_cp1251, "Font")),
    Row("format1", skText, CAPTION(u8"Формат текста"_cp1251, "Format")),
    Row("TextRect1", skRectangle, CAPTION(u8"Положение текста"_cp1251, "TextRect")),
    Row("Caption3", skGroupHeading, CAPTION(u8"Блок текста 3"_cp1251, "TextBlock 3")), // 21
    Row("font2", skFont, CAPTION(u8"Шрифт"_cp1251, "Font")),
    Row("format2", skText, CAPTION(u8"Формат текста"_cp1251, "Format")),
    Row("TextRect2", skRectangle, CAPTION(u8"Положение текста"_cp1251, "TextRect")),
    Row("Caption3", skGroupHeading, CAPTION(u8"Подсказка"_cp1251, "Help")), // 25
    Row("HintBAck", skPictureFile, CAPTION(u8"Фон подсказки"_cp1251, "Background of the hint")),
    Row("HintFont", skFont, CAPTION(u8"Шрифт подсказки"_cp1251, "Font of the help")),
    Row("HintFormat", skText, CAPTION(u8"Формат подсказки"_cp1251, "Format of the help")),
    Row("HintRect", skRectangle, CAPTION(u8"Положение текста"_cp1251, "TextRect")),
    Row("HintPicXY", skPoint, CAPTION(u8"Положение маленькой иконки"_cp1251, "HintPicXY")),
    Row("HintPicDY", skNumber, CAPTION(u8"Смещение между иконками"_cp1251, "HintPicDY")),
    Row("Caption3", skSectionHeading, CAPTION(u8"Города"_cp1251, "City")), // 32
    Row("tounid", skNumber, CAPTION(u8"ID города #1"_cp1251, "Town ID #1")),
    Row("tounid2", skNumber, CAPTION(u8"ID города #2"_cp1251, "Town ID #2")),
    Row("tounid3", skNumber, CAPTION(u8"ID города #3"_cp1251, "Town ID #3")),
    Row("tounid4", skNumber, CAPTION(u8"ID города #4"_cp1251, "Town ID #4")),
    Row("tounid5", skNumber, CAPTION(u8"ID города #5"_cp1251, "Town ID #5")),
    Row("X", skNumber, "X"), // 38
    Row("Y", skNumber, "Y"),
    Row("X2", skNumber, "X"),
    Row("Y2", skNumber, "Y"),
    Row("X3", skNumber, "X"),
    Row("Y3", skNumber, "Y"),
    Row("X4", skNumber, "X"),
    Row("Y4", skNumber, "Y"),
    Row("X5", skNumber, "X"),
    Row("Y5", skNumber, "Y"),
    // The units continue the main section: a heading that repeats a section's caption adds
    // to that section.
    Row("Caption3", skSectionHeading, CAPTION(u8"Основные"_cp1251, "Main")), // 48
    Row("Caption3", skGroupHeading, CAPTION(u8"Единицы измерения"_cp1251, "Units")),
    List("TempUnit",
         CAPTION(u8"Температура" UNIT_NOTE_RU("temperature", "°C") ""_cp1251,
                 u8"Temperature" UNIT_NOTE_EN("temperature", "°C") ""_cp1252),
         TempUnitChoices),
    List("WindUnit",
         CAPTION(u8"Скорость ветра" UNIT_NOTE_RU("wind", "м/с") ""_cp1251,
                 u8"Wind speed" UNIT_NOTE_EN("wind", "m/s") ""_cp1252),
         WindUnitChoices),
    List("PressureUnit",
         CAPTION(u8"Давление" UNIT_NOTE_RU("pressure", "мм") ""_cp1251,
                 u8"Pressure" UNIT_NOTE_EN("pressure", "mm") ""_cp1252),
         PressureUnitChoices),
};

} // namespace nimbora
