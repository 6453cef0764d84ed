// Texts of the Russian build, in Windows-1251.

#include "lang/AcceptLanguage.h"
#include "lang/AnsiText.h"
#include "lang/NameTables.h"
#include "lang/UnitLabels.h"
#include "lang/nimbora_lang.h"

namespace nimbora {

// Starts with Sunday, not with Monday as a Russian calendar does, because the index has to mean
// the same day as in the English table: 0 is "Вс", 1 is "Пн".
const char* const WeekdayNames[7] = {
    u8"Вс"_cp1251, u8"Пн"_cp1251, u8"Вт"_cp1251, u8"Ср"_cp1251,
    u8"Чт"_cp1251, u8"Пт"_cp1251, u8"Сб"_cp1251,
};

// Clockwise from north in steps of 45 degrees, so "В" (east) is index 2 and "З" (west) index 6.
const char* const DirectionNames[8] = {
    u8"С"_cp1251, u8"С-В"_cp1251, u8"В"_cp1251, u8"Ю-В"_cp1251,
    u8"Ю"_cp1251, u8"Ю-З"_cp1251, u8"З"_cp1251, u8"С-З"_cp1251,
};

// The day is counted from the night: index 0 is "ночь", index 3 "вечер".
const char* const TimeOfDayNames[4] = {
    u8"ночь"_cp1251,
    u8"утро"_cp1251,
    u8"день"_cp1251,
    u8"вечер"_cp1251,
};

// Slot for slot the same as the English table. "снег" fills both 6 and 7, so that "гроза" stays at
// 8, "нет данных" at 9 and "без осадков" at 10.
const char* const PhenomenaNames[11] = {
    u8"ясно"_cp1251,  u8"малооблачно"_cp1251, u8"облачно"_cp1251,     u8"пасмурно"_cp1251,
    u8"дождь"_cp1251, u8"ливень"_cp1251,      u8"снег"_cp1251,        u8"снег"_cp1251,
    u8"гроза"_cp1251, u8"нет данных"_cp1251,  u8"без осадков"_cp1251,
};

// Carries its own CR LF; CurlHttpClient::AddHeader strips line ends, since libcurl adds them
// itself.
const char* const AcceptLanguageLine = "Accept-Language: ru\r\n";

// Names the code page of the _cp1251 literals in this file; the two have to change together.
const text::CodePage BuildCodePage = text::CodePage::Windows1251;

// Adjacent literals are joined before the suffix applies, so the one _cp1251 at the end covers all
// three pieces. The placeholders are ASCII, whose bytes are the same in UTF-8 and Windows-1251, so
// they stay as written while the Cyrillic words change.
const char* const DefaultTextFormat =
    u8"%day%/%month% %weekday%, %tod%:\\n\\r%cloudiness%,%precipitation%, "
    u8"%temperature_min%..%temperature_max% °C, Давление: %pressure_max% мм\\n\\r"
    u8"Влажность: %relwet%%, Ветер %wind_direction%, %wind_max% м/с"_cp1251;

// The degree sign takes two bytes in UTF-8 (C2 B0) but one in Windows-1251 (B0), hence the suffix
// even on a label without Cyrillic letters.
const char* const TemperatureUnitLabels[2] = {u8"°C"_cp1251, u8"°F"_cp1251};
// The order is that of the stored setting: a saved 2 has to show "миль/ч". Reordering the table
// would put a wrong unit beside the numbers.
const char* const WindUnitLabels[4] = {u8"м/с"_cp1251, u8"км/ч"_cp1251, u8"миль/ч"_cp1251,
                                       u8"уз"_cp1251};
const char* const PressureUnitLabels[3] = {u8"мм рт. ст."_cp1251, u8"гПа"_cp1251,
                                           u8"дюйм рт. ст."_cp1251};

// Has to stay equal, down to the space, to its place in DefaultTextFormat above; a reworded format
// without the same change here would no longer contain the literal. The same holds for the wind
// and pressure literals below.
const char* const DefaultTemperatureLiteral = u8"%temperature_max% °C"_cp1251;
const char* const DefaultWindLiteral = u8"%wind_max% м/с"_cp1251;
// Ends in "мм" because the format does, although the label of this unit is "мм рт. ст.".
const char* const DefaultPressureLiteral = u8"%pressure_max% мм"_cp1251;

const char* const PluginTitle = "Veskel Nimbora";

// Two kinds of line break meet here: "\r\n" is a real one in the description, while "\\n\\r" is
// shown to the user as the escape to type into a template. The empty literal behind
// NIMBORA_SITE_HOST is there to carry the suffix, which cannot be attached to a macro name; it
// covers the whole joined text.
const char* const PluginDescription = u8"Погодный плагин Nimbora для Veskel v 1.1\r\n"
                                      u8"\r\n"
                                      u8"Переменные для вывода текста:\r\n"
                                      u8"\\n\\r - следующая строка\r\n"
                                      u8"%town% - населенный пункт\r\n"
                                      u8"%day% - число\r\n"
                                      u8"%month% - месяц\r\n"
                                      u8"%year% - год\r\n"
                                      u8"%hour% - время(часы)\r\n"
                                      u8"%weekday% - день недели\r\n"
                                      u8"%cloudiness% - облачность\r\n"
                                      u8"%precipitation% - осадки\r\n"
                                      u8"%pressure_max% - давление максимальное\r\n"
                                      u8"%pressure_min% - давление минимальное\r\n"
                                      u8"%temperature_max% - температура макс.\r\n"
                                      u8"%temperature_min% - мин.\r\n"
                                      u8"%temperature_average% - средняя\r\n"
                                      u8"%wind_max% - скорость ветра макс\r\n"
                                      u8"%wind_min% - мин.\r\n"
                                      u8"%wind_direction% - направление ветра\r\n"
                                      u8"%relwet% - влажность\r\n"
                                      u8"%tod% - время суток\r\n"
                                      u8"%temperature_unit% - единица температуры (°C, °F)\r\n"
                                      u8"%wind_unit% - единица скорости ветра\r\n"
                                      u8"%pressure_unit% - единица давления\r\n"
                                      u8"\r\n"
                                      u8"Разработка: команда Nimbora, nimbora@nimbora.example\r\n"
                                      u8"\r\n"
                                      u8"Прогноз погоды предоставлен Nimbora\r\n"
                                      u8"" NIMBORA_SITE_HOST ""_cp1251;

const char* const LoadErrorText = u8">Ошибка загрузки"_cp1251;

// The commands stay in Latin letters because the user has to type them exactly so; the
// placeholders are spelled as in the English text, and only the words around them are translated.
const char* const NoServiceHint = u8"Служба прогнозов не отвечает по адресу %address%.\r"
                                  u8"Запустите её: sudo systemctl start nimbora-feeds.socket\r"
                                  u8"(или: nimbora-feeds serve)\r"
                                  u8"Следующая попытка в %next%."_cp1251;
const char* const UnknownTownHint = u8"Город %town% неизвестен службе прогнозов.\r"
                                    u8"Выберите город в настройках."_cp1251;
// Has no placeholder at all: no town was found, so there is no id to name.
const char* const ZoneWithoutTownHint = u8"Для часового пояса этого компьютера нет города.\r"
                                        u8"Выберите город в настройках."_cp1251;
const char* const ProviderFailedHint = u8"Поставщик погоды не ответил: %cause%\r"
                                       u8"Следующая попытка в %next%."_cp1251;
const char* const OtherFailureHint = u8"Служба прогнозов ответила %status%: %cause%\r"
                                     u8"Следующая попытка в %next%."_cp1251;

// The "\r" puts the address on a line of its own.
const char* const NoBrowserText = u8"Браузер не открыл страницу\r%url%"_cp1251;

const char* const MenuUpdateText = u8"Обновить"_cp1251;
const char* const MenuDetailText = u8"Подробно..."_cp1251;
const char* const MenuUpdateAllText = u8"Обновить все"_cp1251;
const char* const MenuDetailAllText = u8"Подробно все города"_cp1251;
const char* const MenuSetupText = u8"Настройки"_cp1251;

} // namespace nimbora
