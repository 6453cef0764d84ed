// Texts of the English build, in Windows-1252. The condition texts, Russian in both builds,
// are in ConditionTexts.cpp.

#include "lang/AcceptLanguage.h"
#include "lang/AnsiText.h"
#include "lang/NameTables.h"
#include "lang/UnitLabels.h"
#include "lang/nimbora_lang.h"

namespace nimbora {

// Sunday comes first: index 0 is "Sun", index 3 "Wed". The Russian table keeps the same order, so
// one index means the same day in both builds.
const char* const WeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Clockwise from north in steps of 45 degrees: index 4 is south, at 180 degrees.
const char* const DirectionNames[8] = {"N", "N-O", "O", "S-O", "S", "S-W", "W", "N-W"};

const char* const TimeOfDayNames[4] = {"night", "morning", "day", "evening"};

// The position carries the meaning: 0 to 3 are cloudiness, 9 and 10 the absence of data or of
// precipitation. "snow" stands at both 6 and 7; dropping one would move "thunderstorms" from 8 to
// 7.
const char* const PhenomenaNames[11] = {
    "clear", "mostly clear",  "cloudy",  "dreary",           "rain", "showers", "snow",
    "snow",  "thunderstorms", "no data", "no precipitation",
};

const char* const AcceptLanguageLine = "Accept-Language: en\r\n";

// Has to agree with the _cp1252 suffix of the literals here, or the text would be read in the
// wrong code page.
const text::CodePage BuildCodePage = text::CodePage::Windows1252;

// The doubled backslashes keep the escape as four characters, backslash n backslash r, instead of
// real control characters. In "%relwet%%" the last "%" is the percent sign behind the placeholder.
const char* const DefaultTextFormat =
    u8"%day%/%month% %weekday%, %tod%:\\n\\r%cloudiness%,%precipitation%, "
    u8"%temperature_min%..%temperature_max% °C, pressure: %pressure_max% mm\\n\\r"
    u8"relwet: %relwet%%, wind %wind_direction%, %wind_max% m/s"_cp1252;

const char* const TemperatureUnitLabels[2] = {u8"°C"_cp1252, u8"°F"_cp1252};
const char* const WindUnitLabels[4] = {"m/s", "km/h", "mph", "kn"};
const char* const PressureUnitLabels[3] = {"mm Hg", "hPa", "inHg"};

// This and the next two literals repeat a stretch of DefaultTextFormat character for character;
// change both together. The pressure one therefore ends in "mm", as the format does, not in the
// "mm Hg" of the labels.
const char* const DefaultTemperatureLiteral = u8"%temperature_max% °C"_cp1252;
const char* const DefaultWindLiteral = "%wind_max% m/s";
const char* const DefaultPressureLiteral = "%pressure_max% mm";

const char* const PluginTitle = "Nimbora weather plugin";

// NIMBORA_SITE_HOST has to expand to a string literal, as it is joined with its neighbours at
// compile time. The space before it is needed: without it the name would be taken for a literal
// suffix.
const char* const PluginDescription = u8"Veskel Nimbora weather plugin v1.1\r\n"
                                      u8"Developed by the Nimbora team, nimbora@nimbora.example\r\n"
                                      u8"\r\n"
                                      u8"Units in the text templates, as chosen in Setup:\r\n"
                                      u8"%temperature_unit% - °C or °F\r\n"
                                      u8"%wind_unit% - m/s, km/h, mph or kn\r\n"
                                      u8"%pressure_unit% - mm Hg, hPa or inHg\r\n"
                                      u8"\r\n"
                                      u8"Powered by Nimbora\r\n"
                                      u8"" NIMBORA_SITE_HOST "\r\n"
                                      u8"\r\n"_cp1252;

const char* const LoadErrorText = ">Mistake of loading";

const char* const NoServiceHint = "The feed service does not answer at %address%.\r"
                                  "Start it: sudo systemctl start nimbora-feeds.socket\r"
                                  "(or run: nimbora-feeds serve)\r"
                                  "Next try at %next%.";
// Has no "%next%", unlike the hints of a silent service or a failed provider: the remedy it names
// is another town, not waiting.
const char* const UnknownTownHint = "Town %town% is unknown to the feed service.\r"
                                    "Choose a town in Setup.";
const char* const ZoneWithoutTownHint = "This computer's time zone has no town.\r"
                                        "Choose a town in Setup.";
const char* const ProviderFailedHint = "The weather provider failed: %cause%\r"
                                       "Next try at %next%.";
const char* const OtherFailureHint = "The feed service answered %status%: %cause%\r"
                                     "Next try at %next%.";

const char* const NoBrowserText = "No browser could open the page\r%url%";

const char* const MenuUpdateText = "Update";
const char* const MenuDetailText = "Detail...";
const char* const MenuUpdateAllText = "Update all";
const char* const MenuDetailAllText = "Detail all city";
const char* const MenuSetupText = "Setup";

} // namespace nimbora
