// Texts of the Russian build, in Windows-1251.

#include "forecast/NameTables.h"
#include "net/AcceptLanguage.h"
#include "plugin/AnsiText.h"
#include "plugin/nimbora_lang.h"

namespace nimbora {

// Starts with Sunday at index 0, in the same order as the English table, so that an index means
// the same day in both builds.
const char* const WeekdayNames[7] = {
    u8"Вс"_cp1251, u8"Пн"_cp1251, u8"Вт"_cp1251, u8"Ср"_cp1251,
    u8"Чт"_cp1251, u8"Пт"_cp1251, u8"Сб"_cp1251,
};

// The service names conditions in Russian; both builds show these texts.
const char* const ConditionTexts[9] = {
    u8"Ясно"_cp1251,
    u8"Малооблачно"_cp1251,
    u8"Облачно"_cp1251,
    u8"Пасмурно"_cp1251,
    u8"Переменная облачность, дождь"_cp1251,
    u8"Пасмурно, дождь"_cp1251,
    u8"Переменная облачность, снег"_cp1251,
    u8"Пасмурно, снег"_cp1251,
    u8"Гроза"_cp1251,
};

// Clockwise from north, eight steps of 45 degrees: index 2 is east, index 6 is west.
const char* const DirectionNames[8] = {
    u8"С"_cp1251, u8"С-В"_cp1251, u8"В"_cp1251, u8"Ю-В"_cp1251,
    u8"Ю"_cp1251, u8"Ю-З"_cp1251, u8"З"_cp1251, u8"С-З"_cp1251,
};

// Night comes first, then morning, day and evening, matching the English order.
const char* const TimeOfDayNames[4] = {
    u8"ночь"_cp1251,
    u8"утро"_cp1251,
    u8"день"_cp1251,
    u8"вечер"_cp1251,
};

// The same eleven positions as in the English table, including snow at both 6 and 7; index 9 means
// no data and 10 no precipitation.
const char* const PhenomenaNames[11] = {
    u8"ясно"_cp1251,  u8"малооблачно"_cp1251, u8"облачно"_cp1251,     u8"пасмурно"_cp1251,
    u8"дождь"_cp1251, u8"ливень"_cp1251,      u8"снег"_cp1251,        u8"снег"_cp1251,
    u8"гроза"_cp1251, u8"нет данных"_cp1251,  u8"без осадков"_cp1251,
};

const char* const AcceptLanguageLine = "Accept-Language: ru\r\n";

// The placeholders must be spelled as in the English template; only the words around them are
// translated. In %relwet%% the last percent sign is the printed unit.
const char* const DefaultTextFormat =
    u8"%day%/%month% %weekday%, %tod%:\\n\\r%cloudiness%,%precipitation%, "
    u8"%temperature_min%..%temperature_max% °C, Давление: %pressure_max% мм\\n\\r"
    u8"Влажность: %relwet%%, Ветер %wind_direction%, %wind_max% м/с"_cp1251;

} // namespace nimbora
