// Texts of the English build, in Windows-1252 (the condition texts stay Russian, in
// Windows-1251, as the service gives them).

#include "forecast/NameTables.h"
#include "net/AcceptLanguage.h"
#include "plugin/AnsiText.h"
#include "plugin/nimbora_lang.h"

namespace nimbora {

// Index 0 is Sunday.
const char* const WeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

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

// Clockwise from north in steps of 45 degrees; O is east, so index 3, S-O, is 135 degrees.
const char* const DirectionNames[8] = {"N", "N-O", "O", "S-O", "S", "S-W", "W", "N-W"};

const char* const TimeOfDayNames[4] = {"night", "morning", "day", "evening"};

// Indices 6 and 7 both read "snow"; dropping one would shift the texts after it.
const char* const PhenomenaNames[11] = {
    "clear", "mostly clear",  "cloudy",  "dreary",           "rain", "showers", "snow",
    "snow",  "thunderstorms", "no data", "no precipitation",
};

// Carries its own CRLF, the end of an HTTP header line.
const char* const AcceptLanguageLine = "Accept-Language: en\r\n";

// The doubled backslashes keep \n\r as four visible characters, not control characters. The suffix
// on the last piece applies to the whole joined literal and matters for the degree sign.
const char* const DefaultTextFormat =
    u8"%day%/%month% %weekday%, %tod%:\\n\\r%cloudiness%,%precipitation%, "
    u8"%temperature_min%..%temperature_max% °C, pressure: %pressure_max% mm\\n\\r"
    u8"relwet: %relwet%%, wind %wind_direction%, %wind_max% m/s"_cp1252;

} // namespace nimbora
