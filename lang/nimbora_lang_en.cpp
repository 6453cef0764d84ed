// Texts of the English build, in Windows-1252. The condition texts, Russian in both builds,
// are in ConditionTexts.cpp.

#include "lang/AcceptLanguage.h"
#include "lang/AnsiText.h"
#include "lang/NameTables.h"
#include "lang/nimbora_lang.h"

namespace nimbora {

const char* const WeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

const char* const DirectionNames[8] = {"N", "N-O", "O", "S-O", "S", "S-W", "W", "N-W"};

const char* const TimeOfDayNames[4] = {"night", "morning", "day", "evening"};

const char* const PhenomenaNames[11] = {
    "clear", "mostly clear",  "cloudy",  "dreary",           "rain", "showers", "snow",
    "snow",  "thunderstorms", "no data", "no precipitation",
};

const char* const AcceptLanguageLine = "Accept-Language: en\r\n";

const text::CodePage BuildCodePage = text::CodePage::Windows1252;

const char* const DefaultTextFormat =
    u8"%day%/%month% %weekday%, %tod%:\\n\\r%cloudiness%,%precipitation%, "
    u8"%temperature_min%..%temperature_max% °C, pressure: %pressure_max% mm\\n\\r"
    u8"relwet: %relwet%%, wind %wind_direction%, %wind_max% m/s"_cp1252;

const char* const PluginTitle = "Nimbora weather plugin";

const char* const PluginDescription = "Veskel Nimbora weather plugin v1.1\r\n"
                                      "Developed by the Nimbora team, nimbora@nimbora.example\r\n"
                                      "\r\n"
                                      "Powered by Nimbora\r\n"
                                      "" NIMBORA_SITE_HOST "\r\n"
                                      "\r\n";

const char* const LoadErrorText = ">Mistake of loading";

const char* const MenuUpdateText = "Update";
const char* const MenuDetailText = "Detail...";
const char* const MenuUpdateAllText = "Update all";
const char* const MenuDetailAllText = "Detail all city";
const char* const MenuSetupText = "Setup";

} // namespace nimbora
